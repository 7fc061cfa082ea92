// results: the class report and practice sheets from the command line.
//
//   results [--class NAME] [--since DATE] [--until DATE] [--fluent SECONDS] [--out FILE.pdf]
//           [--csv FILE.csv] [--data FOLDER] [--open]
//   results --practice [--name NAME] [--print] ... (the same)
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

#include "results/results.h"
#include "runtime/platform/posix/files.h"
#include "runtime/platform/print/printer_cups.h"
#include "runtime/platform/print/printer_pdf.h"
#include "runtime/platform/sdl/papers.h"

// Turns a command line into either the class report with its CSV table or a set of practice
// sheets. main parses the arguments, makes the paths absolute, reads the data folder into one
// DataFolder, narrows it to the class asked for and hands it to writeReport or writePractice. The
// span of dates and the fluency time go into that DataFolder before it is read, because the
// reading already depends on them. An output name is checked against the data folder's own files
// before anything is written to it. Exit status 2 means the command line was not accepted, 1 that
// something failed later on.
extern char** environ;

namespace {

// The 3 seconds named here are words only. The value used is lesson::defaultFluentMs, so a change
// to one needs the other changed too.
const char* const usage =
    "Usage: results [--class NAME] [--since DATE] [--until DATE] [--fluent SECONDS]\n"
    "               [--out FILE.pdf] [--csv FILE.csv] [--data FOLDER] [--open]\n"
    "       results --practice [--class NAME] [--name NAME] [--since DATE] [--until DATE]\n"
    "               [--fluent SECONDS] [--out FILE.pdf] [--data FOLDER] [--open] [--print]\n"
    "\n"
    "Writes the class report of the multiplication package: a table of the class, a class\n"
    "page of the facts known by heart, a page for each child with a chart of per cent right\n"
    "week by week and the grid of the facts 0-9 x 0-9, and the table as CSV beside it. With\n"
    "--practice, writes practice sheets of the facts each child missed or answered slowly,\n"
    "and of new long multiplication problems the sizes of those the child missed, with\n"
    "their answer pages.\n"
    "\n"
    "  --class NAME   only this class (default: every class)\n"
    "  --since DATE   only the lessons from this day on (YYYY-MM-DD)\n"
    "  --until DATE   only the lessons up to this day (YYYY-MM-DD)\n"
    "  --fluent SECONDS  a fact is known by heart when its last 3 answers were right\n"
    "                 within this time (default: 3)\n"
    "  --name NAME    practice sheets: only this child\n"
    "  --print        practice sheets: send them to the printer too (MULTIPLICATION_PRINTER)\n"
    "  --out FILE     the PDF to write (default: results-<date>-<time>.pdf or\n"
    "                 practice-<date>-<time>.pdf where the package keeps its printouts)\n"
    "  --csv FILE     the summary table (default: the PDF's name with .csv)\n"
    "  --data FOLDER  the data folder with scores.DAT and history.csv (default: this folder)\n"
    "\n"
    "A FILE or FOLDER not starting with / is taken from the folder the command was typed in.\n"
    "The files of the data folder itself are never written over.\n"
    "  --open         open the PDF with the desktop's viewer (xdg-open) when written\n"
    "  --help         this text\n";

// An empty string means the option was not given, so --class "" acts as if it were left out. The
// fluency time stays as typed, so that main can quote it when it is refused.
struct Options {
    bool practice = false, open = false, print = false;
    std::string className, name, out, csv, data, since, until, fluent;
};

// Hands the status back so that a caller can report and leave in one return statement.
int fail(const std::string& message, int status = 1) {
    std::fprintf(stderr, "results: %s\n", message.c_str());
    return status;
}

// Nonzero when the arguments are not understood (the message said).
int parse(int argc, char** argv, Options& o, bool& help) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Moves i past the value, so the loop does not read it as an option. The next word is
        // taken whatever it looks like: "--out --open" names a file "--open" and opens nothing.
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        bool ok = true;
        // Help does not end the loop, so a mistake elsewhere on the line is still reported, with
        // status 2, in place of the help text.
        if (arg == "--help" || arg == "-h") help = true;
        else if (arg == "--practice") o.practice = true;
        else if (arg == "--open") o.open = true;
        else if (arg == "--print") o.print = true;
        else if (arg == "--since") ok = value(o.since);
        else if (arg == "--until") ok = value(o.until);
        else if (arg == "--fluent") ok = value(o.fluent);
        else if (arg == "--class") ok = value(o.className);
        else if (arg == "--name") ok = value(o.name);
        else if (arg == "--out") ok = value(o.out);
        else if (arg == "--csv") ok = value(o.csv);
        else if (arg == "--data") ok = value(o.data);
        else return fail("unknown option '" + arg + "' (see results --help)", 2);
        if (!ok) return fail("option " + arg + " needs a value (see results --help)", 2);
    }
    // The pairings are tested after the loop because the options may come in either order: --name
    // Ann --practice is as good as --practice --name Ann.
    if (!o.practice && !o.name.empty()) return fail("--name goes with --practice (see results --help)", 2);
    if (o.practice && !o.csv.empty()) return fail("--csv goes with the report, not --practice", 2);
    if (!o.practice && o.print) return fail("--print goes with --practice (see results --help)", 2);
    for (const auto& [option, date] : {std::pair{"--since", &o.since}, std::pair{"--until", &o.until}})
        if (!date->empty() && !results::isIsoDate(*date))
            return fail(std::string(option) + " needs a date as YYYY-MM-DD, not '" + *date + "'", 2);
    // Dates written YYYY-MM-DD sort as text in time order, so comparing the strings is enough once
    // both have passed the check above. Equal dates are allowed and give a span of one day, since
    // Span::holds includes both ends.
    if (!o.since.empty() && !o.until.empty() && o.since > o.until)
        return fail("--since " + o.since + " comes after --until " + o.until, 2);
    return 0;
}

// The fluency time in milliseconds, or -1 when it is not a number of seconds from 0.1 to 60.
int fluentMs(const std::string& text) {
    if (text.empty()) return lesson::defaultFluentMs;
    char* end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    // Refuses text with no number at its start and text with something after it, such as "3s". The
    // range is written as a negated test so that "nan", which strtod accepts and which fails every
    // comparison, is refused too.
    if (end == text.c_str() || *end != '\0' || !(seconds >= 0.1 && seconds <= 60)) return -1;
    // The half rounds to the nearest millisecond where the cast alone would cut: 0.1006 seconds
    // gives 100.6 + 0.5 = 101.1, hence 101.
    return int(seconds * 1000 + 0.5);
}

// Where a relative path on the command line starts: the folder the teacher typed the command
// in, which the launcher passes on before it changes to the data folder.
std::string callerFolder() {
    const char* caller = std::getenv("MULTIPLICATION_CALLER_DIR");
    // Only an absolute folder is of use as a starting point; a relative or empty value falls back
    // to the current folder.
    if (caller && caller[0] == '/') return caller;
    std::error_code error;
    return std::filesystem::current_path(error).string();
}

// An empty path stays empty, since writeReport and writePractice take that as the sign to choose a
// name themselves.
std::string absolutePath(const std::string& path, const std::string& base) {
    if (path.empty()) return path;
    std::filesystem::path p = path[0] == '/' ? std::filesystem::path(path) : std::filesystem::path(base) / path;
    // Works on the text alone, so the file need not exist yet and links are not followed:
    // "../a.pdf" typed in /home/t becomes /home/a.pdf.
    std::string whole = p.lexically_normal().string();
    // "/srv/class/" becomes "/srv/class", ready for a "/" and a file name to be added; the root
    // "/" keeps its only character.
    if (whole.size() > 1 && whole.back() == '/') whole.pop_back();
    return whole;
}

// The files the programs keep in the data folder; no report goes over one of them.
const char* const dataFiles[] = {lesson::recordFileName, lesson::historyFileName, lesson::factsFileName};

// Compares device and inode, so two spellings of a path, or a link and its target, count as one
// file. False when either cannot be looked up, which includes a file not made yet.
bool sameFile(const std::string& a, const std::string& b) {
    struct stat x {};
    struct stat y {};
    return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

// "" or why `out` must not be written: it is one of the data folder's own files, by its name
// there (in any letter case, as some shared folders ignore it) or by being the same file.
std::string keptFileRefusal(const std::string& out, const std::string& dataFolder) {
    const std::filesystem::path path(out);
    const std::string name = path.filename().string();
    for (const char* kept : dataFiles) {
        const std::string keptPath = dataFolder + "/" + kept;
        // The name test is needed beside the identity test for a kept file that does not exist
        // yet. With the data folder /srv/class, /srv/class/HISTORY.CSV is refused even before
        // there is a history.csv, while the same name in another folder passes.
        const bool sameName = strcasecmp(name.c_str(), kept) == 0 && sameFile(path.parent_path().string(), dataFolder);
        if (sameName || sameFile(out, keptPath))
            return "will not write over " + out + ": it is the class's " + kept +
                   " (choose another name with --out or --csv)";
    }
    return "";
}

// Returns "" when the folder cannot be made. The reason has been printed by then, so the callers
// just return 1.
std::string defaultOut(const std::string& kind, std::time_t now) {
    const std::string folder = rt::papersFolder();
    if (int error = rt::ensureFolders(folder)) {
        std::fprintf(stderr, "results: cannot make the folder %s: %s\n", folder.c_str(), std::strerror(error));
        return "";
    }
    // The package's own place, from the data folder when it is a relative one.
    std::error_code error;
    return absolutePath(folder + "/" + kind + "-" + rt::fileTimeStamp(now) + ".pdf",
                        std::filesystem::current_path(error).string());
}

// Opens the file with the desktop's viewer, as a program of its own (no shell). False,
// said on stderr, when nothing showed it: the file is written all the same.
bool openWithViewer(const std::string& path) {
    char program[] = "xdg-open";
    // posix_spawnp takes pointers to writable characters, hence the local copies of the program
    // name and the path.
    std::string file = path;
    char* argv[] = {program, file.data(), nullptr};
    pid_t pid;
    int status = 0;
    // The call returns an error number and leaves no child to wait for, so -1 marks a viewer that
    // never started and picks the message below. Otherwise the wait is repeated when a signal
    // interrupts it.
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) status = -1;
    else
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    if (status == 0) return true;
    std::fprintf(stderr, "results: %s is written, but no program could show it%s.\n", path.c_str(),
                 status < 0 ? " (xdg-open is not installed)" : " (is a PDF viewer installed?)");
    return false;
}

int writeReport(const Options& o, const results::DataFolder& data, std::time_t now) {
    std::string out = o.out.empty() ? defaultOut("results", now) : o.out;
    if (out.empty()) return 1;
    std::string csv = o.csv;
    // "marks.pdf" gives "marks.csv", and "marks" gives "marks.csv" as well. The length test comes
    // first because size() - 4 would wrap round for a shorter name.
    if (csv.empty()) csv = (out.size() > 4 && out.substr(out.size() - 4) == ".pdf" ? out.substr(0, out.size() - 4) : out) + ".csv";
    // Both names are tested before either file is written, so a refused table does not leave a
    // report behind without it.
    for (const std::string& path : {out, csv})
        if (std::string no = keptFileRefusal(path, data.folder); !no.empty()) return fail(no);
    if (out == csv) return fail("the report and its table cannot both be " + out);
    std::string error = results::writeWhole(
        out, [&](int fd) { return results::writeReportPdf(fd, data, now); }, results::looksLikePdf);
    if (!error.empty()) return fail(error);
    error = results::writeFileWhole(csv, results::summaryCsv(data), results::looksLikeSummaryCsv);
    // The PDF is already in place here, so the message says which half succeeded.
    if (!error.empty()) return fail("Class report written to " + out + ", but not its table: " + error);
    std::printf("Class report written to %s\nIts table for a spreadsheet: %s\n", out.c_str(), csv.c_str());
    if (o.open && !openWithViewer(out)) return 1;
    return 0;
}

int writePractice(const Options& o, const results::DataFolder& data, std::time_t now) {
    // The name as sign-in finds it: spelled as stored, or else in other letter case or plain letters.
    bool exact = false;
    // One exact match in any class switches the looser comparison off for all of them. With
    // children "Ann" and "ann", --name ann picks only the second, while --name ANN matches neither
    // exactly and picks both.
    for (const auto& group : data.classes)
        for (const auto& c : group.children) exact |= c.name == o.name;
    auto matches = [&](const std::string& name) { return exact ? name == o.name : results::sameKey(o.name, name); };
    // Points into data, which stays unchanged until the sheets are written.
    std::vector<const results::Child*> children;
    std::string without;
    for (const auto& group : data.classes)
        for (const auto& c : group.children) {
            if (!o.name.empty() && !matches(c.name)) continue;
            // A child with nothing to practise is named in a message and does not hold up the
            // others; only an empty list is a failure.
            if (!results::hasPractice(c)) without += (without.empty() ? "" : ", ") + c.name;
            else children.push_back(&c);
        }
    if (!without.empty()) std::printf("Nothing to practise: %s\n", without.c_str());
    if (children.empty()) return fail(o.name.empty() ? "no practice sheets to write" : "no practice sheet for " + o.name);
    std::string out = o.out.empty() ? defaultOut("practice", now) : o.out;
    if (out.empty()) return 1;
    if (std::string no = keptFileRefusal(out, data.folder); !no.empty()) return fail(no);
    // The PDF and the printer are fed from this one stream, so both carry the same sheets.
    const std::string stream = results::practiceStream(children, now);
    std::string error = results::writeWhole(
        out, [&](int fd) { return rt::writePrinterPdf(fd, stream); }, results::looksLikePdf);
    if (!error.empty()) return fail(error);
    std::printf("Practice sheets for %zu %s written to %s\n", children.size(), children.size() == 1 ? "child" : "children",
                out.c_str());
    // Kept for the end instead of returning at once, so that a missing viewer does not stop the
    // printing.
    bool ok = !o.open || openWithViewer(out);
    if (o.print) {
        // Said only once the print service has the job; otherwise why not.
        const rt::PrinterReport report = rt::printOnPrinter(rt::printerChoice(std::getenv("MULTIPLICATION_PRINTER")),
                                                            out, "Practice sheets", stream);
        if (report.text.empty() || report.fault) {
            std::fprintf(stderr, "results: %s\n",
                         report.text.empty() ? "not printed: no printer is set up (MULTIPLICATION_PRINTER)"
                                             : report.text.c_str());
            return 1;
        }
        std::printf("%s\n", report.text.c_str());
    }
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    bool help = false;
    if (int status = parse(argc, argv, o, help)) return status;
    if (help) {
        std::fputs(usage, stdout);
        return 0;
    }
    // Every path made whole, so that each message names the file itself.
    const std::string caller = callerFolder();
    std::error_code cwdError;
    // Without --data the current folder is used, not the caller's. If the command was typed in
    // /home/t and the launcher moved to /srv/class, the default is /srv/class, but --data old
    // means /home/t/old.
    o.data = o.data.empty() ? absolutePath(std::filesystem::current_path(cwdError).string(), "/")
                            : absolutePath(o.data, caller);
    o.out = absolutePath(o.out, caller);
    o.csv = absolutePath(o.csv, caller);
    results::DataFolder data;
    // readDataFolder clears the rest of the structure but carries the span and the fluency time
    // over, and filters and judges the lessons by them as it reads. Setting them afterwards would
    // have no effect on the sums.
    data.span = {o.since, o.until};
    data.fluentMs = fluentMs(o.fluent);
    if (data.fluentMs < 0) return fail("--fluent needs a number of seconds from 0.1 to 60, not '" + o.fluent + "'", 2);
    std::string error;
    if (!results::readDataFolder(o.data, data, error)) return fail(error);
    // Damaged lines and records are only reported, on stderr; the run goes on with what could be
    // read.
    if (data.badRecords > 0)
        std::fprintf(stderr, "results: %d damaged %s of %s/%s left out\n", data.badRecords,
                     data.badRecords == 1 ? "record" : "records", o.data.c_str(), lesson::recordFileName);
    if (data.badHistoryLines > 0)
        std::fprintf(stderr, "results: %d damaged lines of %s/%s left out\n", data.badHistoryLines, o.data.c_str(),
                     lesson::historyFileName);
    if (data.badFactsLines > 0)
        std::fprintf(stderr, "results: %d damaged lines of %s/%s left out\n", data.badFactsLines, o.data.c_str(),
                     lesson::factsFileName);
    // Tested before the class is chosen, so that an empty folder or span gets its own message and
    // not one about a class that was not found.
    if (data.classes.empty())
        return fail("no results in " + o.data + (data.span.any() ? " " + data.span.words() : std::string()));
    if (!results::selectClass(data, o.className, error)) return fail(error);
    // Counts the results taken from the history because the record had none, within the chosen
    // classes only. With --since or --until the count is 0, as readDataFolder clears the flag
    // there, and neither message below appears.
    int filled = 0;
    for (const auto& group : data.classes)
        for (const auto& c : group.children)
            for (std::size_t i = 0; i < results::scoredLessons().size(); ++i)
                filled += results::cellResult(c, i).fromHistory;
    if (filled > 0 && !o.practice && !data.recordFile)
        std::fprintf(stderr, "results: there is no %s/%s; the table shows the last lessons in %s (marked *)\n",
                     o.data.c_str(), lesson::recordFileName, lesson::historyFileName);
    else if (filled > 0 && !o.practice)
        std::fprintf(stderr,
                     "results: %s/%s is short of %d %s that %s has; the table shows the last lesson there (marked *)\n",
                     o.data.c_str(), lesson::recordFileName, filled, filled == 1 ? "result" : "results",
                     lesson::historyFileName);
    // Read once and passed down, so the default file name and the contents are given the same
    // moment.
    const std::time_t now = std::time(nullptr);
    return o.practice ? writePractice(o, data, now) : writeReport(o, data, now);
}
