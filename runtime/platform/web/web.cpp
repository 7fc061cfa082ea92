#include "runtime/platform/web/web.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "runtime/platform/printer_layout.h"
#include "runtime/platform/typed_text.h"
#include "runtime/png.h"
#include "runtime/runtime.h"

// Each call below goes to the page object the page gave this instance (Module.page, see
// web/page.js). The waits are asynchronous in the page and run under Asyncify here. Their
// bodies are JavaScript, which the C++ formatter would break.
// clang-format off

EM_JS(double, pageNowMs, (), { return performance.now(); });

EM_JS(double, pageSecondsSinceMidnight, (), {
    const d = new Date();
    return d.getHours() * 3600 + d.getMinutes() * 60 + d.getSeconds() + d.getMilliseconds() / 1000;
});

EM_JS(void, pageToday, (int* year, int* month, int* day), {
    const d = new Date();
    HEAP32[year >> 2] = d.getFullYear();
    HEAP32[month >> 2] = d.getMonth() + 1;
    HEAP32[day >> 2] = d.getDate();
});

EM_JS(void, pageUsePalette, (const unsigned char* rgb), { Module.page.usePalette(HEAPU8.slice(rgb, rgb + 12)); });

EM_JS(void, pagePresent, (const unsigned char* pixels, int size), {
    Module.page.present(HEAPU8.subarray(pixels, pixels + size));
});

// Copies the next waiting key into `out` (at most 15 bytes) and returns its length, or 0.
// A character typed outside ASCII comes as its UTF-8 text, with `typed` set.
EM_JS(int, pageNextKey, (char* out, int* repeat, int* typed), {
    const next = Module.page.nextKey();
    if (next === null) return 0;
    const key = next.key;
    HEAP32[repeat >> 2] = next.repeat ? 1 : 0;
    HEAP32[typed >> 2] = next.typed ? 1 : 0;
    if (next.typed) return stringToUTF8(key, out, 16);
    const n = Math.min(key.length, 8);
    for (let i = 0; i < n; ++i) HEAPU8[out + i] = key.charCodeAt(i) & 255;
    return n;
});

EM_ASYNC_JS(void, pageSleepUntil, (double deadlineMs, int waitingForKey), {
    await Module.page.sleepUntil(deadlineMs, waitingForKey !== 0);
});

EM_JS(void, pagePlayNote, (double startMs, double soundMs, double frequencyHz), {
    Module.page.playNote(startMs, soundMs, frequencyHz);
});

// `layout`: the page count, then for each page its character count and four numbers a
// character (line, column, character code, 1 when doubled).
// Returns "" once the job is listed beside the screen, or why it could not be.
EM_JS(const char*, pagePrintJob, (const char* program, const char* bytes, int size, const int* layout, int words), {
    let fault = "";
    try {
        Module.page.printJob(UTF8ToString(program), HEAPU8.slice(bytes, bytes + size),
                             HEAP32.slice(layout >> 2, (layout >> 2) + words));
    } catch (error) {
        fault = String(error && error.message ? error.message : error);
        console.warn(`the worksheet could not be listed: ${fault}`);
    }
    const length = lengthBytesUTF8(fault) + 1;
    const text = _malloc(length);
    stringToUTF8(fault, text, length);
    return text;
});

EM_JS(const char*, pageRequestedProgram, (), {
    const name = Module.programName || "";
    const size = lengthBytesUTF8(name) + 1;
    const text = _malloc(size);
    stringToUTF8(name, text, size);
    return text;
});

EM_JS(int, pageBlockSize, (), { return Module.handOverBlock ? Module.handOverBlock.length : 0; });
EM_JS(void, pageCopyBlock, (unsigned char* out), { HEAPU8.set(Module.handOverBlock, out); });

EM_JS(void, pageAnnounce, (const char* text), { Module.page.announce(UTF8ToString(text)); });

// Which on-screen keys the question wants: 1 for a yes-or-no one, 0 for any other.
EM_JS(void, pageAsksYesNo, (int yesNo), { Module.page.asksYesNo(yesNo !== 0); });

EM_JS(void, pageProgramStarted, (const char* name), { Module.page.programStarted(UTF8ToString(name)); });

// The page starts the next program in a fresh instance; this one waits for ever and is
// dropped with everything it held.
EM_ASYNC_JS(void, pageStartProgram, (const char* name, const unsigned char* block, int size), {
    Module.page.startProgram(UTF8ToString(name), HEAPU8.slice(block, block + size));
    await new Promise(() => {});
});

EM_ASYNC_JS(void, pageProgramEnded, (int status), {
    Module.page.programEnded(status);
    await new Promise(() => {});
});

// The data folder's files are kept by the page's store (web/store.js), shared by every tab
// of the site. Each answers 0, or 1 when the file is not there (pageReadFile) or the
// browser's storage is full (pageWriteFile), or 2 when the store failed.
EM_ASYNC_JS(int, pageReadFile, (const char* name, unsigned char** data, int* size), {
    const file = UTF8ToString(name);
    try {
        const bytes = await Module.page.store.read(file);
        if (!bytes) return 1;
        const at = _malloc(Math.max(1, bytes.length));
        HEAPU8.set(bytes, at);
        HEAP32[data >> 2] = at;
        HEAP32[size >> 2] = bytes.length;
        return 0;
    } catch (error) {
        console.warn(file + " could not be read: " + (error && error.message));
        return 2;
    }
});

EM_ASYNC_JS(int, pageWriteFile, (const char* name, const unsigned char* bytes, int size), {
    const file = UTF8ToString(name), contents = HEAPU8.slice(bytes, bytes + size);
    try {
        await Module.page.store.write(file, contents);
        return 0;
    } catch (error) {
        console.warn(file + " could not be written: " + (error && error.message));
        return Module.page.store.isFull(error) ? 1 : 2;
    }
});

// A handle (from 1) of the lock taken, 0 while another tab or program holds it, -1 when
// the file cannot be locked.
EM_ASYNC_JS(int, pageLockFile, (const char* name, int exclusive), {
    const file = UTF8ToString(name);
    try {
        return await Module.page.store.lock(file, exclusive !== 0, 0, Module);
    } catch (error) {
        console.warn(file + " could not be locked: " + (error && error.message));
        return -1;
    }
});

EM_JS(void, pageUnlockFile, (int handle), { Module.page.store.unlock(handle); });

// clang-format on

namespace rt {

namespace {

// A record file held in memory between the store's reads and writes: read afresh whenever
// its lock is taken, and kept whole by each flush, so a write changes only what this
// program changed in the file as it stands now.
class PageRecordFile : public RecordFile {
public:
    explicit PageRecordFile(std::string name) : name_(std::move(name)) {}
    ~PageRecordFile() override {
        if (lock_ > 0) pageUnlockFile(lock_);
    }
    PageRecordFile(const PageRecordFile&) = delete;
    PageRecordFile& operator=(const PageRecordFile&) = delete;

    // 0, or ENOENT when the store holds no such file.
    int load() {
        unsigned char* data = nullptr;
        int size = 0;
        int answer = pageReadFile(name_.c_str(), &data, &size);
        if (answer == 0) {
            bytes_.assign(reinterpret_cast<const char*>(data), std::size_t(size));
            std::free(data);
        } else if (answer == 1) {
            bytes_.clear();
        }
        return answer == 0 ? 0 : answer == 1 ? ENOENT : EIO;
    }

    int tryLock(LockMode mode) override {
        if (lock_ > 0) pageUnlockFile(lock_);
        lock_ = pageLockFile(name_.c_str(), mode == LockMode::exclusive ? 1 : 0);
        if (lock_ == 0) return EAGAIN;
        if (lock_ < 0) return ENOLCK;
        int error = load();
        return error == ENOENT ? 0 : error;
    }

    int size(int64_t& bytes, bool& ours) override {
        bytes = int64_t(bytes_.size());
        ours = true;
        return 0;
    }

    int readAt(int64_t offset, std::size_t count, std::string& bytes) override {
        bytes = offset < int64_t(bytes_.size()) ? bytes_.substr(std::size_t(offset), count) : std::string();
        return 0;
    }

    int writeAt(const std::string& bytes, int64_t offset) override {
        if (bytes_.size() < std::size_t(offset) + bytes.size()) bytes_.resize(std::size_t(offset) + bytes.size(), '\0');
        bytes_.replace(std::size_t(offset), bytes.size(), bytes);
        changed_ = true;
        return 0;
    }

    int flush() override {
        if (!changed_) return 0;
        int answer =
            pageWriteFile(name_.c_str(), reinterpret_cast<const unsigned char*>(bytes_.data()), int(bytes_.size()));
        if (answer != 0) return answer == 1 ? ENOSPC : EIO;
        changed_ = false;
        return 0;
    }

    int truncate(int64_t length) override {
        if (std::size_t(length) != bytes_.size()) changed_ = true;
        bytes_.resize(std::size_t(length), '\0');
        return 0;
    }

private:
    std::string name_;
    std::string bytes_;
    bool changed_ = false;
    int lock_ = 0;
};

// A row's characters with every cell that holds no letter as a blank, the blanks
// run together: "Your choice? (1-7)".
std::string spokenRow(const Screen& s, int row) {
    std::string text;
    for (int column = 1; column <= textColumns; ++column) {
        char c = characterAt(s, row, column);
        if (c < 32) c = ' ';
        if (c != ' ' || (!text.empty() && text.back() != ' ')) text += c;
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

class WebPlatform : public Platform {
public:
    explicit WebPlatform(const std::vector<PageProgram>& programs) : programs_(programs) {
        unsigned char rgb[12];
        for (int i = 0; i < 4; ++i) {
            rgb[3 * i] = graphicsPalette[i].r;
            rgb[3 * i + 1] = graphicsPalette[i].g;
            rgb[3 * i + 2] = graphicsPalette[i].b;
        }
        pageUsePalette(rgb);
    }

    double monotonicSeconds() override { return pageNowMs() / 1000; }
    double secondsSinceMidnight() override { return pageSecondsSinceMidnight(); }
    void today(int& year, int& month, int& day) override { pageToday(&year, &month, &day); }

    void present(const Screen& screen) override { pagePresent(screen.pixels().data(), int(screen.pixels().size())); }

    void collectKeys(std::vector<KeyEvent>& keys) override {
        char text[16];
        int repeat = 0, typed = 0;
        while (int n = pageNextKey(text, &repeat, &typed)) {
            KeyKind kind = repeat ? KeyKind::repeat : KeyKind::press;
            if (!typed) keys.push_back({KeyText(text, std::size_t(n)), kind});
            else
                for (const KeyText& key : keysFromText(std::string(text, std::size_t(n)))) keys.push_back({key, kind});
        }
    }

    void sleepUntil(double deadline, Idle idle) override {
        if (idle == Idle::forKey) announceChangedText();
        // A page's timer takes at most 24 days, and wakes at once when asked for more: an
        // hour stands for no deadline.
        deadline = std::min(deadline, monotonicSeconds() + 3600);
        pageSleepUntil(deadline * 1000, idle == Idle::forKey ? 1 : 0);
    }

    // For a screen reader, at each key prompt: the rows that changed since the last one
    // (the question asked, or what the child typed).
    void announceChangedText() {
        const Screen& s = screen();
        if (s.generation() == announcedGeneration_) return;
        announcedGeneration_ = s.generation();
        // The questions that take Y or N say so where the cursor waits.
        const int row = cursorRow();
        bool yesNo = row >= 1 && row <= textRows && spokenRow(s, row).find("(Y/N)") != std::string::npos;
        if (yesNo != askedYesNo_) pageAsksYesNo(yesNo ? 1 : 0);
        askedYesNo_ = yesNo;
        std::string said;
        for (int row = 1; row <= textRows; ++row) {
            std::string text = spokenRow(s, row);
            if (text == announcedRows_[std::size_t(row - 1)]) continue;
            announcedRows_[std::size_t(row - 1)] = text;
            if (!text.empty()) said += (said.empty() ? "" : " ") + text;
        }
        if (!said.empty()) pageAnnounce(said.c_str());
    }

    void playNotes(const std::vector<Note>& notes) override {
        for (const Note& n : notes) pagePlayNote(n.startSeconds * 1000, n.soundSeconds * 1000, n.frequencyHz);
    }

    // The page keeps the job and makes the PDF when the teacher asks for it, from the
    // list of worksheets beside the screen.
    PrintReceipt printJob(const PrintJob& job) override {
        std::vector<int> layout;
        const std::vector<PrintedPage> pages = layOutPrinterStream(job.stream);
        layout.push_back(int(pages.size()));
        for (const PrintedPage& page : pages) {
            layout.push_back(int(page.characters.size()));
            for (const PrintedCharacter& c : page.characters)
                layout.insert(layout.end(),
                              {c.line, c.column, static_cast<unsigned char>(c.character), c.doubleWidth ? 1 : 0});
        }
        const char* fault = pagePrintJob(job.program.c_str(), job.stream.data(), int(job.stream.size()), layout.data(),
                                         int(layout.size()));
        PrintReceipt receipt;
        if (*fault) receipt.failure = "Could not keep the worksheet.";
        else {
            receipt.keptAs = "Worksheets";
            receipt.shownAs = "Ready: see Worksheets beside the screen.";
        }
        std::free(const_cast<char*>(fault));
        return receipt;
    }

    // The data folder is the working directory; its files are the store's, by name.
    std::unique_ptr<RecordFile> openRecordFile(const std::string& path, FileAccess access, int& error) override {
        if (path.empty() || path.find('/') != std::string::npos) {
            error = ENOENT;
            return nullptr;
        }
        auto file = std::make_unique<PageRecordFile>(path);
        error = file->load();
        if (error == ENOENT && access == FileAccess::readWrite) error = 0;
        if (error) return nullptr;
        return file;
    }

    std::string startProgram(const std::string& name, const std::vector<uint8_t>& block) override {
        const PageProgram* program = find(name);
        if (!program) return "it is not a program of the package.";
        pageStartProgram(program->name, block.data(), int(block.size()));
        std::abort();  // never reached: the page drops this instance
    }

    std::vector<uint8_t> receivedBlock() override {
        std::vector<uint8_t> block(static_cast<std::size_t>(pageBlockSize()));
        if (!block.empty()) pageCopyBlock(block.data());
        return block;
    }

    [[noreturn]] void exitProgram(int status) override {
        pageProgramEnded(status);
        std::abort();
    }

    void openWindow(const std::string& title, const WindowPlace&) override { pageProgramStarted(title.c_str()); }

    // Names are matched without regard to case, as the window's hand-over does.
    const PageProgram* find(const std::string& name) const {
        for (const PageProgram& p : programs_)
            if (lowered(name) == p.name) return &p;
        return nullptr;
    }

private:
    std::vector<PageProgram> programs_;
    uint64_t announcedGeneration_ = ~uint64_t(0);
    bool askedYesNo_ = false;
    std::array<std::string, textRows> announcedRows_;
};

}  // namespace

void runRequestedProgramInPage(const std::vector<PageProgram>& programs) {
    static WebPlatform page(programs);
    const char* asked = pageRequestedProgram();
    const PageProgram* program = page.find(asked);
    std::free(const_cast<char*>(asked));
    if (!program) program = &programs.front();
    startMachine(page, program->name);
    program->run();
    endProgram(0);
}

}  // namespace rt
