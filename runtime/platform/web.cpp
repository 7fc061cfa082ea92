#include "runtime/platform/web.h"

#include <emscripten.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "runtime/platform/posix_record_file.h"
#include "runtime/platform/printer_layout.h"
#include "runtime/png.h"
#include "runtime/runtime.h"

// Each call below goes to the page object the page gave this instance (Module.page, see
// web/page.js). The waits are asynchronous in the page and run under Asyncify here.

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

// Copies the next waiting key into `out` (at most 8 bytes) and returns its length, or 0.
EM_JS(int, pageNextKey, (char* out, int* repeat), {
    const next = Module.page.nextKey();
    if (next === null) return 0;
    const key = next.key;
    HEAP32[repeat >> 2] = next.repeat ? 1 : 0;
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
EM_JS(void, pagePrintJob, (const char* program, const char* bytes, int size, const int* layout, int words), {
    Module.page.printJob(UTF8ToString(program), HEAPU8.slice(bytes, bytes + size),
                         HEAP32.slice(layout >> 2, (layout >> 2) + words));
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

namespace rt {

namespace {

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

    void present(const Screen& screen) override {
        pagePresent(screen.pixels().data(), int(screen.pixels().size()));
    }

    void collectKeys(std::vector<KeyEvent>& keys) override {
        char text[8];
        int repeat = 0;
        while (int n = pageNextKey(text, &repeat))
            keys.push_back({KeyText(text, std::size_t(n)), repeat ? KeyKind::repeat : KeyKind::press});
    }

    void sleepUntil(double deadline, Idle idle) override {
        // A page's timer takes at most 24 days, and wakes at once when asked for more: an
        // hour stands for no deadline.
        deadline = std::min(deadline, monotonicSeconds() + 3600);
        pageSleepUntil(deadline * 1000, idle == Idle::forKey ? 1 : 0);
    }

    void playNotes(const std::vector<Note>& notes) override {
        for (const Note& n : notes) pagePlayNote(n.startSeconds * 1000, n.soundSeconds * 1000, n.frequencyHz);
    }

    // The page keeps the job and makes the PDF when the teacher asks for it; its own
    // buttons say where it is, so the screen shows no notice.
    PrintReceipt printJob(const PrintJob& job) override {
        std::vector<int> layout;
        const std::vector<PrintedPage> pages = layOutPrinterStream(job.stream);
        layout.push_back(int(pages.size()));
        for (const PrintedPage& page : pages) {
            layout.push_back(int(page.characters.size()));
            for (const PrintedCharacter& c : page.characters)
                layout.insert(layout.end(), {c.line, c.column, static_cast<unsigned char>(c.character), c.doubleWidth ? 1 : 0});
        }
        pagePrintJob(job.program.c_str(), job.stream.data(), int(job.stream.size()), layout.data(), int(layout.size()));
        return {};
    }

    // The page's folder of data files, kept by the page between visits.
    std::unique_ptr<RecordFile> openRecordFile(const std::string& path, FileAccess access, int& error) override {
        return openPosixRecordFile(path, access, error);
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
