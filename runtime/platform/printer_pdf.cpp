#include "runtime/platform/printer_pdf.h"

#include "runtime/platform/files.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <unistd.h>

#include <cerrno>

namespace rt {

namespace {

constexpr double pageWidthPoints = sheetWidthPoints, pageHeightPoints = sheetHeightPoints;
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

void drawPages(cairo_t* cr, const std::vector<PrintedPage>& pages) {
    cairo_select_font_face(cr, "DejaVu Sans Mono", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, fontPoints);
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (const PrintedPage& page : pages) {
        for (const PrintedCharacter& pc : page.characters) {
            char text[2] = {pc.character, '\0'};
            cairo_save(cr);
            cairo_translate(cr, marginPoints + pc.column * columnPoints,
                            marginPoints + pc.line * linePoints + baselinePoints);
            if (pc.doubleWidth) cairo_scale(cr, 2, 1);
            cairo_move_to(cr, 0, 0);
            cairo_show_text(cr, text);
            cairo_restore(cr);
        }
        cairo_show_page(cr);
    }
}

}  // namespace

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

int writePrinterPdf(int fd, const std::string& stream) {
    return writeCairoPdf(fd, pageWidthPoints, pageHeightPoints,
                         [&](cairo_t* cr) { drawPages(cr, layOutPrinterStream(stream)); });
}

std::string savePrintJob(const PrintJob& job, const std::string& folder, std::time_t when, std::string* pdfPath) {
    const std::string& dir = folder;
    if (int error = ensureFolders(dir)) return failure(error);

    // Both files are written whole under temporary names first: a job cut short by a kill
    // or a full disk leaves no half file under a final name.
    std::string prnTemporary, pdfTemporary;
    int error = 0;
    int prnFd = createTemporaryFile(dir, prnTemporary);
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
        std::string name = dir + "/" + job.program + "-" + fileTimeStamp(when + later);
        std::string pdf = name + ".pdf", prn = name + ".prn";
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
