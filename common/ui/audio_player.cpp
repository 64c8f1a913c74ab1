/*
 * Plays one music track and overlapping effects through the audio sources on its own object. Start
 * collects those sources and reads both switches from the preferences, so nothing sounds before it
 * has run. StartBGM picks a track and schedules itself for that track's end, while PlayAudio goes
 * round the effect sources in turn. The play methods check their switch first.
 */
#include "common/ui/audio_player.h"

#include "common/base/common_event_type.h"
#include "common/base/g_logger.h"
#include "common/base/local_data_manager.h"
#include "common/base/messenger.h"
#include "common/base/random_util.h"
#include "common/base/resource_loader.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"

namespace Common::UI {

using Common::Base::GLogger;
using Common::Base::LocalDataManager;
using Common::Event::CommonEventType;
using Common::Event::Messenger;

namespace {
bool IsNoSound(const std::string& name) { return name.empty() || name == "-1"; }

std::shared_ptr<Engine::AudioClip> LoadClip(const std::string& name) {
    return Common::Project::ResourceLoader::LoadResource<Engine::AudioClip>(name);
}
}  // namespace

void AudioPlayer::OnSingletonAwake() {
    // Ties the name to the method: Invoke and CancelInvoke in StartBGM must use this same string.
    RegisterMethod("StartBGM", [this] { StartBGM(); });
}

void AudioPlayer::Start() {
    mAudioSources.clear();
    for (auto* source : gameObject()->GetComponents<Engine::AudioSource>()) mAudioSources.emplace_back(source);
    // A missing key is written as 1, so both switches begin on; a stored value other than 1 reads
    // as off.
    for (const char* key : {kAudioKey, kMusicKey})
        if (!LocalDataManager::HasKey(key)) LocalDataManager::SetInt(key, 1);  // flushed at once
    mAudioEnable = LocalDataManager::GetInt(kAudioKey) == 1;
    mMusicEnable = LocalDataManager::GetInt(kMusicKey) == 1;
}

// Callers must test the result, which is null when there are no sources and may be null for a
// source that is gone.
Engine::AudioSource* AudioPlayer::MusicSource() const {
    if (mAudioSources.empty()) {
        GLogger::LogError("audio", "AudioPlayer has no audio source for the music");
        return nullptr;
    }
    return mAudioSources[kMusicPlayerIndex].get();
}

void AudioPlayer::StartBGM() {
    if (!mMusicEnable || BackgroundMusics.empty()) return;
    auto* music = MusicSource();
    if (!music) return;
    // One chain of tracks only: a call while the next track is pending replaces that chain.
    CancelInvoke("StartBGM");
    // The upper bound must be exclusive for the index to stay in range: two tracks allow only 0
    // and 1.
    const int index = Common::Base::RandomUtil::Range(0, int(BackgroundMusics.size()));
    const auto& clip = BackgroundMusics[size_t(index)];
    music->SetClip(clip);
    music->Play();
    if (!clip || clip->length() <= 0) {
        // Without a length the next call would come at once, every frame.
        GLogger::LogError("audio", "background music " + std::to_string(index) + " has no sound; the music stops");
        return;
    }
    // If music is switched off when this call fires, StartBGM returns early and schedules nothing,
    // so the chain ends.
    Invoke("StartBGM", clip->length());
}

void AudioPlayer::PlayAudio(const std::string& name) {
    if (IsNoSound(name) || !mAudioEnable) return;
    if (int(mAudioSources.size()) <= kAudioPlayerStartIndex) {
        GLogger::LogError("audio",
                          "AudioPlayer needs a music source and at least one effect source; " + name + " not played");
        return;
    }
    // With five sources the index runs 1, 2, 3, 4 and returns to 1, so source 0 stays with the
    // music.
    if (mCurrentAudioIndex >= int(mAudioSources.size())) mCurrentAudioIndex = kAudioPlayerStartIndex;
    auto* source = mAudioSources[size_t(mCurrentAudioIndex)].get();
    // Advanced before the null test, so a missing source costs one sound and the next call moves
    // on.
    ++mCurrentAudioIndex;
    if (!source) return;
    source->SetClip(LoadClip(name));
    source->Play();
}

void AudioPlayer::PlayAudio(const std::string& name, float uniqueTime) {
    const float now = Engine::Time::realtimeSinceStartup();
    auto it = mPlayingAudios.find(name);
    // With uniqueTime 0.5 and a last request at 10.0, a call at 10.25 is dropped and one at 10.5
    // passes. A dropped call does not renew the time.
    if (it != mPlayingAudios.end() && uniqueTime > now - it->second) return;
    mPlayingAudios[name] = now;
    PlayAudio(name);
}

void AudioPlayer::PlayMusic(const std::string& name) {
    if (IsNoSound(name) || !mMusicEnable) return;
    auto* music = MusicSource();
    if (!music) return;
    music->SetClip(LoadClip(name));
    music->Play();
}

void AudioPlayer::StopMusic() {
    if (!mMusicEnable || mAudioSources.empty()) return;
    if (auto* music = mAudioSources[kMusicPlayerIndex].get()) music->Stop();
}

float AudioPlayer::GetBackAudioCurrentTime() const {
    if (mAudioSources.empty()) return -1;
    auto* music = mAudioSources[kMusicPlayerIndex].get();
    return music && music->isPlaying() ? music->time() : -1;
}

void AudioPlayer::SetEnableAudio(bool enable) {
    const bool changed = enable != mAudioEnable;
    mAudioEnable = enable;
    LocalDataManager::SetInt(kAudioKey, enable ? 1 : 0);
    // Sent after the field and the preference are updated, so listeners read the new state from
    // either.
    if (changed) Messenger::Broadcast<bool>(CommonEventType::AUDIO_SWITCH_CHANGED, enable);
}

void AudioPlayer::SetEnableMusic(bool enable) {
    const bool changed = enable != mMusicEnable;
    mMusicEnable = enable;
    // The source is stopped directly because StopMusic returns early once mMusicEnable is false.
    if (!enable && !mAudioSources.empty())
        if (auto* music = mAudioSources[kMusicPlayerIndex].get()) music->Stop();
    LocalDataManager::SetInt(kMusicKey, enable ? 1 : 0);
    if (changed) Messenger::Broadcast<bool>(CommonEventType::MUSIC_SWITCH_CHANGED, enable);
}

}  // namespace Common::UI
