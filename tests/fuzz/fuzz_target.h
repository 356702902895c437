#pragma once
// Fuzz targets: each parser's entry, registered by name. The same targets build two ways: under
// libFuzzer (clang, -DTAVIX_FUZZ=ON: one fuzz_<name> program per target) and, in every build, into
// tavix_fuzz_replay, which runs the inputs kept under tests/fuzz/regressions/<name>/.
//
//   TAVIX_FUZZ_TARGET(cue) { ... return 0; }   // body sees data (const uint8_t*) and size
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

namespace fuzz {

using Entry = int (*)(const uint8_t* data, size_t size);
bool Register(const char* name, Entry entry);
Entry Find(const char* name);
QStringList Names();
// Runs one input through a target, then ends it as the player ends a busy moment.
int Run(Entry entry, const uint8_t* data, size_t size);

// A private scratch folder for this process (on /dev/shm when there is one), made once.
QString ScratchDir();
// Writes bytes to name inside the scratch folder and returns the path (empty when that failed).
QString ScratchFile(const char* name, const uint8_t* data, size_t size);
// Names in the scratch folder, sorted; and emptying it between runs.
QStringList ScratchNames();
void ClearScratch();

// A broken promise of the code under test: prints what and aborts, so the fuzzer keeps the input.
[[noreturn]] void Fail(const char* what, const QString& detail = QString());

}  // namespace fuzz

#define TAVIX_FUZZ_TARGET(name)                                                     \
    static int FuzzTarget_##name(const uint8_t* data, size_t size);                 \
    static const bool fuzzRegistered_##name = fuzz::Register(#name, &FuzzTarget_##name); \
    static int FuzzTarget_##name([[maybe_unused]] const uint8_t* data, [[maybe_unused]] size_t size)
