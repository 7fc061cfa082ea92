// The platform for tests: the framebuffer stays in memory, keys come from a script, the
// clock is virtual and jumps whenever the program waits, notes and printer jobs are logged,
// and a hand-over or the end of the key script ends the run with a clear result.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "runtime/platform/platform.h"
#include "runtime/screen.h"

namespace rt {

// How a headless run ended.
struct RunEnd {
    enum class Why { outOfKeys, handOver, exited, timeLimit } why = Why::outOfKeys;
    std::string program;  // the program handed over to
    int status = 0;       // exit status
    std::vector<uint8_t> block;
};

struct ScriptedKey {
    KeyEvent event;
    double delaySeconds = 0;  // virtual time that passes before it is typed
};

// What goes wrong with a record file, as a damaged disk or a busy class would make it.
struct RecordFileFaults {
    int openError = 0;       // opening fails so (ELOOP: a link stands in its place)
    int lockError = 0;       // every lock fails so (EAGAIN: held elsewhere all the time)
    int writeError = 0;      // every write fails so (ENOSPC: the disk is full)
    int64_t sizeLimit = -1;  // the file grows to so many bytes at most; a write past it is cut short there
    // Bytes another machine adds at the end of the file during every write (after what of
    // the write reached the file), as on a share whose locks do not reach it.
    std::string addedElsewhere = {};
};

class HeadlessPlatform : public Platform {
public:
    HeadlessPlatform();

    // ---- set-up by the test --------------------------------------------------------------
    // Keys are typed one by one whenever the program waits for a key and has none.
    void type(const KeyText& key, double delaySeconds = 0, KeyKind kind = KeyKind::press);
    // Each character of `text` as one key ("\r" is Enter, "\x1b" Esc, "\b" Backspace);
    // text outside ASCII as the window types it (keysFromText).
    void typeText(const std::string& text);
    // Puts a key straight into the queue, as if typed before the program's next step.
    void typeNow(const KeyText& key, KeyKind kind = KeyKind::press) { immediate_.push_back({key, kind}); }
    void setRandomValues(std::vector<double> values) { randoms_.assign(values.begin(), values.end()); }
    void setWallClock(double secondsSinceMidnight) { wallStart_ = secondsSinceMidnight - virtualNow_; }
    void setDate(int year, int month, int day) { year_ = year; month_ = month; day_ = day; }
    void setBlock(std::vector<uint8_t> block) { received_ = std::move(block); }
    // A run that goes on longer than this in virtual time ends with timeLimit.
    void setTimeLimit(double seconds) { timeLimit_ = seconds; }
    // Lets a program be started by name; false makes startProgram fail.
    void setProgramsStartable(bool startable) { startable_ = startable; }
    // Ends the run at the program's nth visit to the platform, as closing the window or
    // a stop signal would: the runtime visits only between its own steps.
    void stopAtVisit(long visit) { stopAtVisit_ = visit; }
    long visits() const { return visits_; }
    // Makes printer jobs fail, as a full disk would.
    void setPrintFailure(std::string why) { printFailure_ = std::move(why); }
    // Where kept jobs are said to be ("printouts" by default).
    void setPapersFolder(std::string folder) { papersFolder_ = std::move(folder); }
    // What the printer makes of each kept job (PrintReceipt::printer); none by default.
    void setPrinterReport(std::string report, bool fault) {
        printerReport_ = std::move(report);
        printerFault_ = fault;
    }

    // Faults of the record file of this name (scores.DAT, history.csv) from its next opening on.
    void setRecordFileFaults(const std::string& name, RecordFileFaults faults) { fileFaults_[name] = faults; }
    // A lock held elsewhere is given up as busy (EBUSY) after so many seconds of refusals,
    // however long the program itself would go on trying.
    void setLockPatience(double seconds) { lockPatience_ = seconds; }
    // Makes the data folder one whose locks stay on this machine, as a FUSE mount's do.
    void setLocksStayOnThisMachine(bool local) { localLocks_ = local; }
    // Called just before a record file is opened, with its path: a test may line programs
    // up there.
    void setBeforeRecordFileOpens(std::function<void(const std::string& path)> hook) { beforeOpen_ = std::move(hook); }

    // ---- what the run left ---------------------------------------------------------------
    struct LoggedNote {
        double startSeconds, soundSeconds, frequencyHz;
    };
    const std::vector<LoggedNote>& notes() const { return notes_; }
    const std::vector<PrintJob>& printJobs() const { return jobs_; }
    const Screen& lastFrame() const { return frame_; }
    int framesPresented() const { return frames_; }
    double now() const { return virtualNow_; }
    std::size_t keysLeft() const { return script_.size() + immediate_.size(); }

    // Runs `program` until it hands over, exits, runs out of keys or passes the time limit.
    RunEnd run(const std::function<void()>& program);

    // ---- Platform ------------------------------------------------------------------------
    double monotonicSeconds() override { return virtualNow_; }
    double secondsSinceMidnight() override;
    void today(int& year, int& month, int& day) override;
    void present(const Screen& screen) override;
    void collectKeys(std::vector<KeyEvent>& keys) override;
    void sleepUntil(double deadline, Idle idle) override;
    void playNotes(const std::vector<Note>& notes) override;
    // A kept job is named as the window platform names it, from the virtual clock.
    PrintReceipt printJob(const PrintJob& job) override;
    // The file system's record files, under the faults set for them.
    std::unique_ptr<RecordFile> openRecordFile(const std::string& path, FileAccess access, int& error) override;
    // The file system's answer unless the test set one (setLocksStayOnThisMachine).
    bool locksStayOnThisMachine(const std::string& folder) override;
    std::string startProgram(const std::string& name, const std::vector<uint8_t>& block) override;
    std::vector<uint8_t> receivedBlock() override { return received_; }
    [[noreturn]] void exitProgram(int status) override;
    // The program that starts here draws its random values from setRandomValues' list
    // while it lasts.
    void openWindow(const std::string& title, const WindowPlace& place) override;

private:
    void advanceTo(double t);
    void visit();
    std::optional<double> nextRandomValue();

    std::deque<ScriptedKey> script_;
    std::deque<KeyEvent> immediate_;
    std::deque<double> randoms_;
    std::vector<LoggedNote> notes_;
    std::vector<PrintJob> jobs_;
    std::vector<uint8_t> received_;
    Screen frame_;
    int frames_ = 0;
    double virtualNow_ = 0;
    double wallStart_ = 10 * 3600.0;
    int year_ = 2026, month_ = 12, day_ = 18;
    double timeLimit_ = 4 * 3600.0;
    bool startable_ = true;
    std::string printFailure_, printerReport_, papersFolder_ = "printouts";
    bool printerFault_ = false;
    long visits_ = 0, stopAtVisit_ = 0;
    std::map<std::string, RecordFileFaults> fileFaults_;
    double lockPatience_ = -1;
    std::optional<bool> localLocks_;
    std::function<void(const std::string&)> beforeOpen_;
};

}  // namespace rt
