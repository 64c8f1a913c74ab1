// The channel's JSON writer against nlohmann's own ASCII-only dump of the same records.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "common/net/json_writer.h"

namespace {

using nlohmann::ordered_json;

// What the channel writes for every request: the device header.
ordered_json DeviceRecord() {
    ordered_json info;
    info["czone"] = "8";
    info["device_type"] = "Handheld";
    info["device_model"] = "Xiaomi Redmi Note 12";
    info["device_name"] = "小米的手机";
    info["lang"] = "ChineseSimplified";
    info["channel"] = 3;
    info["version"] = "1.4.12";
    info["country"] = "CN";
    info["install_id"] = "3f2a9c0d4e5b6a7f8091a2b3c4d5e6f7";
    info["device_id"] = "a1b2c3d4e5f60718293a4b5c6d7e8f90";
    return info;
}

// A larger record: a saved board of 63 cells with positions and names.
ordered_json BoardRecord() {
    ordered_json board = ordered_json::array();
    for (int i = 0; i < 63; ++i) {
        ordered_json cell;
        cell["id"] = 10000 + i * 7;
        cell["pos"] = {{"x", i % 7}, {"y", i / 7}};
        cell["name"] = i % 3 ? "Silk ribbon \"deluxe\"" : "丝带 ✿ level " + std::to_string(i);
        cell["locked"] = i % 5 == 0;
        board.push_back(cell);
    }
    return ordered_json{{"cmd", "save"}, {"board", board}};
}

template <ordered_json (*Make)()>
void BM_JsonWriter(benchmark::State& state) {
    const ordered_json record = Make();
    for (auto _ : state) benchmark::DoNotOptimize(Common::Net::JsonWriter::Write(record));
}

template <ordered_json (*Make)()>
void BM_NlohmannDumpAscii(benchmark::State& state) {
    const ordered_json record = Make();
    for (auto _ : state) benchmark::DoNotOptimize(record.dump(-1, ' ', true));
}

BENCHMARK(BM_JsonWriter<DeviceRecord>)->Name("Device/JsonWriter");
BENCHMARK(BM_NlohmannDumpAscii<DeviceRecord>)->Name("Device/NlohmannDumpAscii");
BENCHMARK(BM_JsonWriter<BoardRecord>)->Name("Board/JsonWriter");
BENCHMARK(BM_NlohmannDumpAscii<BoardRecord>)->Name("Board/NlohmannDumpAscii");

}  // namespace
