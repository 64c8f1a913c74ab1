/*
 * Formats log lines and writes them to the engine log, copying some to the on-screen panel first.
 * Both line writers take their time from TimeStamp and pass through ToPanel, which compares the
 * calling thread with the id captured once in mMainThreadId. Assert reports through LogError.
 */
#include "common/base/g_logger.h"

#include <chrono>
#include <ctime>

#include <fmt/format.h>

#include "common/base/g_logger_canvas_controller.h"
#include "engine/core/log.h"

namespace Common::Base {

std::thread::id GLogger::mMainThreadId() {
    static const std::thread::id id = std::this_thread::get_id();  // captured on first use
    return id;
}

namespace {
// Touch it while the program starts, on the main thread, so that a worker logging first cannot
// take the main thread's place.
const std::thread::id gMainThreadAtStart = GLogger::mainThreadId();
}  // namespace

std::string GLogger::TimeStamp() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    // Fills the local tm rather than shared static storage, so threads logging at once do not
    // overwrite each other's time.
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y/%m/%d %H:%M:%S", &tm);
    return buf;
}

namespace {
void ToPanel(const std::string& line) {
    // A worker's line skips the panel here, but its caller still writes it to the engine log.
    if (std::this_thread::get_id() != GLogger::mainThreadId()) return;
    if (!GLoggerCanvasController::GLoggerCanvasIsExist()) return;
    if (auto* panel = GLoggerCanvasController::GetInstance()) panel->AddText(line);
}
}  // namespace

void GLogger::LogInformation(int level, std::string_view tag, std::string_view information) {
    (void)mMainThreadId();
    const std::string line = fmt::format("L{}[{}][{}]:{}", level, tag, TimeStamp(), information);
    if (level == 1) ToPanel(line);
    Engine::Log::Info(line);
}

void GLogger::LogError(std::string_view tag, std::string_view information) {
    (void)mMainThreadId();
    const std::string line = fmt::format("[{}][{}]:{}", tag, TimeStamp(), information);
    ToPanel(line);
    Engine::Log::Error(line);
}

// A failed check is only logged, under the tag "assert"; execution then continues in the caller.
void GLogger::Assert(bool b, std::string_view message) {
    if (!b) LogError("assert", message);
}

void GLogger::Log(std::string_view log) {
    (void)mMainThreadId();
    Engine::Log::Info(log);
}

}  // namespace Common::Base
