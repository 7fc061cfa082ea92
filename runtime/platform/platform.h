// The one door between the runtime and the outside world. The runtime keeps the screen,
// cursor, key queue and printer stream; a platform only shows finished frames, delivers
// keys, keeps time, sounds notes, takes finished printer jobs, opens the class's record
// files and starts other programs.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace rt {

class Screen;

// One square-wave note in the platform's own time line (seconds of monotonicSeconds()).
// A frequency of 0 is a rest.
struct Note {
    double startSeconds = 0;
    double soundSeconds = 0;  // how long the tone sounds
    double frequencyHz = 0;
};

// A key as the programs read it: one character, or character 0 plus a scan code.
using KeyText = std::string;

// The scan codes a PC keyboard gives for the keys with no character of their own.
constexpr int scanF1 = 59, scanHome = 71, scanUp = 72, scanPageUp = 73, scanLeft = 75, scanRight = 77,
              scanEnd = 79, scanDown = 80, scanPageDown = 81, scanInsert = 82, scanDelete = 83;
inline KeyText extendedKey(int scan) { return std::string(1, '\0') + char(scan); }
inline bool isExtendedKey(const KeyText& key) { return key.size() == 2 && key[0] == '\0'; }

// A key as it arrives: pressed, or sent again by the window system while it is held down.
enum class KeyKind { press, repeat };
struct KeyEvent {
    KeyText key;
    KeyKind kind = KeyKind::press;
};

// What a program idles for: only a key, or the time.
enum class Idle { forKey, forTime };

// Where and how large the window is, carried across hand-overs.
struct WindowPlace {
    int32_t x = 0, y = 0, width = 0, height = 0;
    uint8_t fullScreen = 0;
    uint8_t aspect43 = 0;  // pixels 1.2 times as tall as wide
    uint8_t muted = 0;
    bool known() const { return width > 0 && height > 0; }
};

struct PrintJob {
    std::string program;  // e.g. "factsheet"
    std::string stream;   // the exact bytes the program sent
    std::string title = {};  // what a printer queue shows, e.g. "Multiplication facts worksheet - Kim"
};

// What became of a printer job.
struct PrintReceipt {
    std::string keptAs = {};   // where the user finds it, e.g. "printouts/factsheet-20261218-101500.pdf"
    std::string failure = {};  // "" when it was kept, otherwise a short sentence saying why not
    std::string folder = {};   // where jobs are kept, as the user is told it ("~/Documents/Multiplication")
    // Where the kept job was sent ("Sent to Classroom-Laser", with a fault CUPS reports) or
    // why it was not ("Not printed: Classroom-Laser is paused"); "" when no printer is used.
    std::string printer = {};
    bool printerFault = false;  // `printer` says why the job was not printed, or what is wrong
    // What the screen says in place of "Saved: <keptAs>" where a kept job is no file.
    std::string shownAs = {};
};

// How a record file is opened: a reader never creates it.
enum class FileAccess { read, readWrite };
// A shared lock lets other readers in; an exclusive one lets no one else.
enum class LockMode { shared, exclusive };

// A data file every running program of the class may have open at once (scores.DAT,
// history.csv), read and written in place under a lock of the whole file. Each call
// answers 0 or the errno of its fault; closing the file (destroying it) lets the lock go.
class RecordFile {
public:
    virtual ~RecordFile() = default;
    // Takes the lock without waiting: 0, EAGAIN while another program holds one that
    // conflicts, or the errno when the file cannot be locked at all.
    virtual int tryLock(LockMode mode) = 0;
    // The length now, and whether this account owns the file.
    virtual int size(int64_t& bytes, bool& ours) = 0;
    // Up to `count` bytes from `offset` into `bytes`: fewer only at the end of the file.
    virtual int readAt(int64_t offset, std::size_t count, std::string& bytes) = 0;
    // All of `bytes` at `offset` (ENOSPC when the file takes no more), not yet flushed.
    virtual int writeAt(const std::string& bytes, int64_t offset) = 0;
    // Flushes what was written to the disk.
    virtual int flush() = 0;
    // Cuts the file to `length` bytes.
    virtual int truncate(int64_t length) = 0;
};

// What a platform provides: a class that implements every pure virtual below, in a
// folder of its own under runtime/platform/ with a library that links runtime. The
// runtime and everything above it reach the platform only through this class.
class Platform {
public:
    virtual ~Platform() = default;

    // Seconds on a clock that never goes back; all deadlines are in this time.
    virtual double monotonicSeconds() = 0;
    // Real seconds that never go back, and a pause of real time, for waiting on other
    // programs (a lock of a class's file): a virtual clock does not move for them.
    virtual double realSeconds() {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    virtual void pauseReal(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }
    // Local wall time: seconds since midnight, and the date.
    virtual double secondsSinceMidnight() = 0;
    virtual void today(int& year, int& month, int& day) = 0;

    // Shows the screen. Called only when it changed since the last call.
    virtual void present(const Screen& screen) = 0;

    // Moves keys that have arrived into `keys` (in order) and returns at once.
    virtual void collectKeys(std::vector<KeyEvent>& keys) = 0;
    // Sleeps until a key arrives or the deadline passes (infinity: until a key). The headless platform jumps its
    // virtual clock instead; Idle::forKey tells it that the program has nothing to do but
    // wait for a key, so that a finished key script can end the run.
    virtual void sleepUntil(double deadline, Idle idle) = 0;

    // Queues the notes behind those already playing, each at its own start time, and
    // returns at once; the runtime waits for a tune's end itself.
    virtual void playNotes(const std::vector<Note>& notes) = 0;

    // Keeps a finished printer job, and prints it where a printer is set up; the runtime
    // shows a failure on the screen. Never waits for a printer longer than a few seconds.
    virtual PrintReceipt printJob(const PrintJob& job) = 0;

    // Opens a record file without following a link, creating it (mode 0666 less the umask)
    // for readWrite; anything but a regular file is refused. Null with `error` set
    // (ELOOP for a link, EISDIR for a folder, ENOTSUP for anything else) when it cannot.
    virtual std::unique_ptr<RecordFile> openRecordFile(const std::string& path, FileAccess access, int& error) = 0;
    // True when the folder's file system keeps record locks on this machine only (a FUSE
    // mount such as sshfs or a desktop's share): programs of other machines do not see them.
    virtual bool locksStayOnThisMachine(const std::string& folder) {
        (void)folder;
        return false;
    }

    // Replaces this program by another of the package, handing it `block`. Returns only
    // when the program could not be started; the text says why.
    virtual std::string startProgram(const std::string& name, const std::vector<uint8_t>& block) = 0;
    // The block this program was started with (empty when there was none).
    virtual std::vector<uint8_t> receivedBlock() = 0;
    // Ends the program with this exit status.
    [[noreturn]] virtual void exitProgram(int status) = 0;

    // Opens the window (where the previous program's was, when `place` is known) before
    // the first frame is shown.
    virtual void openWindow(const std::string& title, const WindowPlace& place) { (void)title; (void)place; }
    // Where the window is now, for the next program to open its own there.
    virtual WindowPlace windowPlace() { return {}; }
};

}  // namespace rt
