#include "runtime/platform/print/printer_pdf.h"

#include "runtime/platform/posix/files.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace rt {

namespace {

constexpr double columnPoints = double(pointsPerInch) / printerColumnsPerInch;
constexpr double linePoints = double(pointsPerInch) / printerLinesPerInch;
constexpr double marginPoints = sheetMarginPoints;
constexpr double fontPoints = 12;       // DejaVu Sans Mono at 12 pt advances 7.2 pt a character
constexpr double baselinePoints = 9.5;  // from the top of a line

std::string reasonFor(int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return "disk full.";
        case EACCES:
        case EPERM: return "no access.";
        case EROFS: return "read-only.";
        case ENOTDIR:
        case EEXIST: return "no folder.";
        case ELOOP: return "its folder is a link.";
        default: return "I/O error.";
    }
}

std::string failure(int error) { return "Could not save the worksheet: " + reasonFor(error); }

struct FileSink {
    int fd;
    int error = 0;
};

cairo_status_t writeToSink(void* closure, const unsigned char* data, unsigned int length) {
    auto& sink = *static_cast<FileSink*>(closure);
    if (!sink.error) sink.error = writeAll(sink.fd, data, length);
    return sink.error ? CAIRO_STATUS_WRITE_ERROR : CAIRO_STATUS_SUCCESS;
}

// The countries whose locales print on US Letter; everywhere else uses A4.
bool usesLetter(const std::string& country) {
    static const char* const letter[] = {"US", "CA", "MX", "CL", "CO", "CR", "GT",
                                         "NI", "PA", "PH", "PR", "SV", "VE", "DO"};
    return std::any_of(std::begin(letter), std::end(letter), [&](const char* c) { return country == c; });
}

// The paper a locale's name implies ("en_US.UTF-8"), for a locale not installed here.
Paper paperOfLocaleName() {
    const char* name = nullptr;
    for (const char* setting : {"LC_ALL", "LC_PAPER", "LANG"})
        if (const char* v = std::getenv(setting); v && *v) {
            name = v;
            break;
        }
    if (!name) return isoA4;
    std::string locale = name;
    std::size_t underscore = locale.find('_');
    if (underscore == std::string::npos) return isoA4;
    std::string country = locale.substr(underscore + 1, locale.find_first_of(".@", underscore) - underscore - 1);
    return usesLetter(country) ? usLetter : isoA4;
}

void drawPages(cairo_t* cr, const std::vector<PrintedPage>& pages, Paper paper) {
    // The grid keeps its margins on any paper: narrower paper takes it a little smaller.
    const double gridWidth = printerColumns * columnPoints, gridHeight = printerLinesPerSheet * linePoints;
    const double scale = std::min({1.0, (paper.widthPoints - 2 * marginPoints) / gridWidth,
                                   (paper.heightPoints - 2 * marginPoints) / gridHeight});
    cairo_translate(cr, (paper.widthPoints - gridWidth * scale) / 2, marginPoints);
    cairo_scale(cr, scale, scale);
    cairo_select_font_face(cr, "DejaVu Sans Mono", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, fontPoints);
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (const PrintedPage& page : pages) {
        for (const PrintedCharacter& pc : page.characters) {
            char text[2] = {pc.character, '\0'};
            cairo_save(cr);
            cairo_translate(cr, pc.column * columnPoints, pc.line * linePoints + baselinePoints);
            if (pc.doubleWidth) cairo_scale(cr, 2, 1);
            cairo_move_to(cr, 0, 0);
            cairo_show_text(cr, text);
            cairo_restore(cr);
        }
        cairo_show_page(cr);
    }
}

}  // namespace

Paper localePaper() {
    locale_t locale = newlocale(LC_PAPER_MASK, "", locale_t(0));
    if (!locale) return paperOfLocaleName();
    // glibc gives the locale's paper in millimetres.
    const auto width = int(reinterpret_cast<std::intptr_t>(nl_langinfo_l(_NL_PAPER_WIDTH, locale)));
    const auto height = int(reinterpret_cast<std::intptr_t>(nl_langinfo_l(_NL_PAPER_HEIGHT, locale)));
    freelocale(locale);
    if (width == 216 && height == 279) return usLetter;
    if (width == 210 && height == 297) return isoA4;
    if (width < 100 || height < 100 || width > 2000 || height > 2000) return isoA4;
    return {width * 72 / 25.4, height * 72 / 25.4};
}

bool samePaper(const Paper& a, const Paper& b) {
    return std::abs(a.widthPoints - b.widthPoints) < 1 && std::abs(a.heightPoints - b.heightPoints) < 1;
}

int writeCairoPdf(int fd, double widthPoints, double heightPoints, const std::function<void(cairo_t*)>& draw) {
    FileSink sink{fd};
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(writeToSink, &sink, widthPoints, heightPoints);
    cairo_t* cr = cairo_create(surface);
    draw(cr);
    // A drawing error (text that is not UTF-8, say) stops all drawing after it, the context's
    // status alone says so, and the pages would still finish as a valid, short PDF.
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (sink.error) return sink.error;
    return status == CAIRO_STATUS_SUCCESS ? 0 : EIO;
}

int writePrinterPdf(int fd, const std::string& stream, Paper paper) {
    return writeCairoPdf(fd, paper.widthPoints, paper.heightPoints,
                         [&](cairo_t* cr) { drawPages(cr, layOutPrinterStream(stream), paper); });
}

int redrawSavedPdf(const std::string& pdfPath, const std::string& stream, Paper paper) {
    std::size_t slash = pdfPath.rfind('/');
    std::string temporary, folder = slash == std::string::npos ? "." : pdfPath.substr(0, slash);
    int fd = createTemporaryFile(folder, temporary);
    if (fd < 0) return errno;
    int error = writePrinterPdf(fd, stream, paper);
    if (int closed = closeFile(fd); !error) error = closed;
    if (!error && rename(temporary.c_str(), pdfPath.c_str()) != 0) error = errno;
    if (error) unlink(temporary.c_str());
    return error;
}

std::string savePrintJob(const PrintJob& job, const std::string& folder, std::time_t when, std::string* pdfPath,
                         const std::string& prnFolder) {
    const std::string& dir = folder;
    const std::string& prnDir = prnFolder.empty() ? folder : prnFolder;
    if (int error = ensureFolders(dir)) return failure(error);
    if (int error = prnDir == dir ? 0 : ensureFolders(prnDir)) return failure(error);

    // Both files are written whole under temporary names first: a job cut short by a kill
    // or a full disk leaves no half file under a final name.
    std::string prnTemporary, pdfTemporary;
    int error = 0;
    int prnFd = createTemporaryFile(prnDir, prnTemporary);
    if (prnFd < 0) return failure(errno);
    error = writeAll(prnFd, job.stream.data(), job.stream.size());
    if (int closed = closeFile(prnFd); !error) error = closed;
    int pdfFd = error ? -1 : createTemporaryFile(dir, pdfTemporary);
    if (!error && pdfFd < 0) error = errno;
    if (pdfFd >= 0) {
        error = writePrinterPdf(pdfFd, job.stream);
        if (int closed = closeFile(pdfFd); !error) error = closed;
    }
    auto dropTemporaries = [&] {
        unlink(prnTemporary.c_str());
        if (!pdfTemporary.empty()) unlink(pdfTemporary.c_str());
    };
    if (error) {
        dropTemporaries();
        return failure(error);
    }

    // A name already taken gives way to the next second's: a number added to the name
    // would sort before the first job's name, and "-10" before "-2".
    for (int later = 0; later < 1000; ++later) {
        std::string name = job.program + "-" + fileTimeStamp(when + later);
        std::string pdf = dir + "/" + name + ".pdf", prn = prnDir + "/" + name + ".prn";
        error = publishFile(pdfTemporary, pdf);
        if (error == EEXIST) continue;
        if (error) break;
        error = publishFile(prnTemporary, prn);
        if (error) {
            // The PDF just published goes back to a temporary name for the next second.
            rename(pdf.c_str(), pdfTemporary.c_str());
            if (error == EEXIST) continue;
            break;
        }
        if (pdfPath) *pdfPath = pdf;
        return {};
    }
    dropTemporaries();
    if (error) return failure(error);
    return "Could not save the worksheet: too many.";
}

}  // namespace rt
