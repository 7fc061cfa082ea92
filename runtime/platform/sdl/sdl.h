// The real platform: an SDL2 window drawn by SDL's software renderer, keys translated to
// the programs' key strings, square-wave notes through an SDL audio callback, printer jobs
// as files under printouts/ and on the printer set up in CUPS, and hand-over to the
// package's own programs in the same process and window. Each of those is a part of its own
// (sdl_window, sdl_keys, sdl_sound, screenshots, window_place, ...); this class only wires
// them together.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/platform/platform.h"

namespace rt {

class SdlPlatform : public Platform {
public:
    // Starts SDL's video. Without a display there is nothing to show: it says so and
    // exits(1).
    SdlPlatform();
    ~SdlPlatform() override;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    // The clocks.
    double monotonicSeconds() override;
    double secondsSinceMidnight() override;
    void today(int& year, int& month, int& day) override;

    // The window, its keys and its sound.
    void openWindow(const std::string& title, const WindowPlace& place) override;
    WindowPlace windowPlace() override;
    void present(const Screen& screen) override;
    void collectKeys(std::vector<KeyEvent>& keys) override;
    void sleepUntil(double deadline, Idle idle) override;
    void playNotes(const std::vector<Note>& notes) override;

    // The printer, the scores files, the hand-over and the end.
    PrintReceipt printJob(const PrintJob& job) override;
    std::unique_ptr<RecordFile> openRecordFile(const std::string& path, FileAccess access, int& error) override;
    bool locksStayOnThisMachine(const std::string& folder) override;
    std::vector<uint8_t> receivedBlock() override;
    std::string startProgram(const std::string& name, const std::vector<uint8_t>& block) override;
    [[noreturn]] void exitProgram(int status) override;

    // What startProgram throws once the next program may run: the caller that runs the
    // programs catches it, gives the block to receive() and starts `program` in this window.
    struct NextProgram {
        std::string program;
        std::vector<uint8_t> block;
    };
    // The programs that startProgram may hand over to (names of the package only).
    void offerPrograms(std::vector<std::string> names);
    // The block the next program starts with.
    void receive(std::vector<uint8_t> block);

    // Async-signal-safe: the program ends with `status` at its next call to the platform,
    // which happens only between the runtime's own steps (never inside a file write).
    static void requestStop(int status) noexcept;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace rt
