// The class report, drawn with cairo on US Letter pages: for each class a summary table
// (a child a row, a scored lesson a column), a class page with the grid of the facts the
// class knows by heart (or, without facts.csv, of the facts missed), then a page a child with
// a chart of per cent right week by week and the child's own grid. Every colour has a second sign beside it (line
// style, marker, a number in a cell), so the report reads the same printed in black and white.
#include <cairo.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>

#include "results/results.h"
#include "runtime/platform/print/printer_pdf.h"

namespace results {

namespace {

// All lengths are in points, 72 to the inch. US Letter is 612 by 792, so the margins leave a
// contentWidth of 532, which the table, the charts and the last column of the recent lessons share
// out.
constexpr double pageWidth = rt::usLetter.widthPoints, pageHeight = rt::usLetter.heightPoints, margin = 40;
constexpr double contentWidth = pageWidth - 2 * margin;
const char* const sans = "DejaVu Sans";

// Channels run from 0 to 1, as cairo takes them.
struct Colour {
    double r, g, b;
};

// Only 1 takes the singular, so 0 gives "0 children". The two forms may be whole phrases, which
// lets a caller vary more than the noun.
std::string counted(std::size_t n, const std::string& one, const std::string& many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Keeps the date of a time such as 2026-09-01T10:15:00, giving 2026-09-01. A shorter string comes
// back as it is, since substr from 0 cannot throw.
std::string dateOf(const std::string& isoTime) { return isoTime.substr(0, 10); }

// Uses the computer's own time zone, so the stamp matches the clock on the wall. The result is 16
// characters, well inside the buffer.
std::string localStamp(std::time_t when) {
    std::tm t{};
    localtime_r(&when, &t);
    char buf[64];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &t);
    return buf;
}

// ---- drawing helpers ---------------------------------------------------------------------------

enum class Weight { regular, bold };

// A thin layer over a cairo context that it borrows and does not destroy. Colour, font, line width
// and dashes stay set in the context from one call to the next, so a caller sets the font before
// measuring or writing, and sets the colour again after box, frame or line, which each leave their
// own behind.
struct Page {
    cairo_t* cr;

    void colour(Colour c) const { cairo_set_source_rgb(cr, c.r, c.g, c.b); }
    void font(double size, Weight weight = Weight::regular) const {
        cairo_select_font_face(cr, sans, CAIRO_FONT_SLANT_NORMAL,
                               weight == Weight::bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, size);
    }
    // Measures in the current font, and measures the same readableText form that text() draws, so
    // that alignment agrees with what is printed. The advance is used rather than the inked width,
    // so spaces at the ends count too.
    double width(const std::string& text) const {
        cairo_text_extents_t e;
        cairo_text_extents(cr, readableText(text).c_str(), &e);
        return e.x_advance;
    }
    // align: 0 left, 0.5 centred, 1 right of x.
    void text(double x, double y, const std::string& s, double align = 0) const {
        // y is the baseline, not the top of the letters. A text 30 wide at x = 100 with align 0.5
        // starts at 85.
        cairo_move_to(cr, x - align * width(s), y);
        cairo_show_text(cr, readableText(s).c_str());
    }
    // The font at `size`, or smaller so that `text` fits `w`.
    void fittedFont(double size, Weight weight, const std::string& text, double w) const {
        // The full size has to be set first, because width() measures the current font. Width
        // grows in step with size, so an 8 point text 50 wide that must fit 40 is set at 6.4. The
        // chosen font stays set for the text() call that follows.
        font(size, weight);
        if (const double at = width(text); at > w) font(size * w / at, weight);
    }
    // Cuts a text to fit a width, with an ellipsis.
    std::string fitted(const std::string& s, double w) const {
        // Measured in the current font, so the caller sets the font it will draw with beforehand.
        // A text that fits is returned whole; otherwise its end is dropped bit by bit, with the
        // dots counted in the width, and if nothing is left the dots stand alone.
        if (width(s) <= w) return s;
        std::string t = s;
        while (!t.empty() && width(t + "...") > w) t.pop_back();
        return t + "...";
    }
    // Leaves `fill` as the current colour: text written on the box needs a colour() call in
    // between, or it would be invisible.
    void box(double x, double y, double w, double h, Colour fill) const {
        colour(fill);
        cairo_rectangle(cr, x, y, w, h);
        cairo_fill(cr);
    }
    void frame(double x, double y, double w, double h, double lineWidth = 0.6) const {
        cairo_set_source_rgb(cr, 0.35, 0.35, 0.35);
        cairo_set_line_width(cr, lineWidth);
        cairo_rectangle(cr, x, y, w, h);
        cairo_stroke(cr);
    }
    void line(double x1, double y1, double x2, double y2, double lineWidth, Colour c) const {
        colour(c);
        cairo_set_line_width(cr, lineWidth);
        cairo_move_to(cr, x1, y1);
        cairo_line_to(cr, x2, y2);
        cairo_stroke(cr);
    }
    // The two baselines lie 14 and 30 below the margin. The pages start their content 48 or more
    // below it, so a change here has to keep clear of that.
    void heading(const std::string& title, const std::string& subtitle) const {
        colour({0, 0, 0});
        font(18, Weight::bold);
        text(margin, margin + 14, title);
        font(9);
        colour({0.3, 0.3, 0.3});
        text(margin, margin + 30, subtitle);
    }
};

// Draws centred on x, y in the current colour, with `size` as roughly half the marker's width. The
// triangle and diamond reach a little further out, so that they look about as large as the square.
void drawMarker(const Page& p, rt::Marker m, double x, double y, double size) {
    using rt::Marker;
    cairo_t* cr = p.cr;
    switch (m) {
        // cairo_arc would draw a line to the circle from any current point left in the path. The
        // callers stroke just before the first marker, and the fill below clears the path for the
        // next one.
        case Marker::circle: cairo_arc(cr, x, y, size, 0, 2 * M_PI); break;
        case Marker::square: cairo_rectangle(cr, x - size, y - size, 2 * size, 2 * size); break;
        case Marker::triangle:
            cairo_move_to(cr, x, y - size * 1.2);
            cairo_line_to(cr, x + size * 1.1, y + size * 0.8);
            cairo_line_to(cr, x - size * 1.1, y + size * 0.8);
            cairo_close_path(cr);
            break;
        case Marker::diamond:
            cairo_move_to(cr, x, y - size * 1.3);
            cairo_line_to(cr, x + size * 1.1, y);
            cairo_line_to(cr, x, y + size * 1.3);
            cairo_line_to(cr, x - size * 1.1, y);
            cairo_close_path(cr);
            break;
    }
    cairo_fill(cr);
}

// One scale for every grid of the report, so that a colour means the same count on the class
// page as on a child's: from white through yellow to dark red, darker in grey as in colour.
// The steps grow about threefold, as a child's counts are few and a class's many.
constexpr int heatSteps[] = {1, 2, 5, 15, 50, 150};
constexpr std::size_t heatStepCount = std::size(heatSteps);

// Finds the last step that `count` reaches: 4 gives step 1 (2 to 4), and 200 stays at step 5, the
// last. Counts below 1 also give step 0, so heat() deals with 0 before it asks.
std::size_t heatStep(int count) {
    std::size_t step = 0;
    while (step + 1 < heatStepCount && count >= heatSteps[step + 1]) ++step;
    return step;
}

Colour heat(int count) {
    if (count == 0) return {1, 1, 1};
    const double t = double(heatStep(count)) / double(heatStepCount - 1);
    const Colour low{1.0, 0.92, 0.60}, high{0.45, 0.03, 0.03};
    return {low.r + (high.r - low.r) * t, low.g + (high.g - low.g) * t, low.b + (high.b - low.b) * t};
}

// Weighs the channels as the eye does, to choose black or white writing on a fill. The grids
// switch at 0.55: on the heat scale, counts up to 14 (about 0.61) get black digits and those from
// 15 (about 0.46) get white.
double lightnessOf(Colour c) { return 0.3 * c.r + 0.59 * c.g + 0.11 * c.b; }

// The scale's key: a swatch a step with the counts it stands for.
void drawHeatLegend(const Page& p, double x, double y) {
    p.colour({0.2, 0.2, 0.2});
    p.font(8);
    p.text(x, y + 8, "Times missed:");
    // Measured while the font of the words is still set; the swatches start 6 points after them.
    x += p.width("Times missed:") + 6;
    for (std::size_t k = 0; k < heatStepCount; ++k) {
        const int from = heatSteps[k];
        // Each label ends one below the next step: "1", "2-4", "5-14", "15-49", "50-149", then
        // "150 or more". A step that holds a single count is written as one number. The labels
        // follow heatSteps, so changing the steps changes the key with them.
        const std::string label = k + 1 == heatStepCount ? std::to_string(from) + " or more"
                                  : heatSteps[k + 1] - 1 == from
                                      ? std::to_string(from)
                                      : std::to_string(from) + "-" + std::to_string(heatSteps[k + 1] - 1);
        p.box(x, y, 12, 10, heat(from));
        p.frame(x, y, 12, 10, 0.4);
        p.colour({0.2, 0.2, 0.2});
        p.text(x + 15, y + 8, label);
        x += 15 + p.width(label) + 10;
    }
}

// ---- the summary table ----------------------------------------------------------------------------

constexpr double nameWidth = 88, doneWidth = 44, sheetsWidth = 52, headerHeight = 34, rowHeight = 26;

// The lesson columns share what is left equally, so with 6 lessons each is 58 wide. The header and
// the rows both take their width from here, which keeps them lined up.
double lessonColumnWidth() {
    return (contentWidth - nameWidth - doneWidth - sheetsWidth) / double(scoredLessons().size());
}

// Walks the columns with the same widths as tableRow, so a change to the columns of one has to be
// made in the other.
void tableHeader(const Page& p, double y) {
    p.box(margin, y, contentWidth, headerHeight, {0.88, 0.90, 0.95});
    p.colour({0, 0, 0});
    p.font(8, Weight::bold);
    p.text(margin + 4, y + 20, "Name");
    double x = margin + nameWidth;
    const double w = lessonColumnWidth();
    const auto& lessons = scoredLessons();
    for (std::size_t i = 0; i < lessons.size(); ++i) {
        // A program's name once over its columns.
        if (i == 0 || std::string(lessons[i - 1].title) != lessons[i].title) {
            // Counts the run of neighbouring lessons with the same title, and centres the title
            // over that run. Lessons of one program have to stand next to each other in
            // scoredLessons(), or the title would appear once for each run.
            std::size_t span = 1;
            while (i + span < lessons.size() && std::string(lessons[i + span].title) == lessons[i].title) ++span;
            p.fittedFont(7, Weight::regular, lessons[i].title, w * double(span) - 4);
            p.text(x + w * double(span) / 2, y + 13, lessons[i].title, 0.5);
        }
        p.fittedFont(8, Weight::bold, lessons[i].label, w - 4);
        p.text(x + w / 2, y + 25, lessons[i].label, 0.5);
        x += w;
    }
    // After the loop x is the right edge of the last lesson column, where the two count columns
    // begin.
    p.fittedFont(8, Weight::bold, "Lessons", doneWidth - 4);
    p.text(x + doneWidth / 2, y + 20, "Lessons", 0.5);
    p.fittedFont(8, Weight::bold, "Worksheets", sheetsWidth - 4);
    p.text(x + doneWidth + sheetsWidth / 2, y + 20, "Worksheets", 0.5);
    p.frame(margin, y, contentWidth, headerHeight);
}

void tableRow(const Page& p, const Child& c, double y, bool shaded) {
    // Painted before anything else in the row, as a later fill would cover the writing.
    if (shaded) p.box(margin, y, contentWidth, rowHeight, {0.96, 0.96, 0.96});
    p.colour({0, 0, 0});
    p.font(9, Weight::bold);
    p.text(margin + 4, y + 16, p.fitted(c.name, nameWidth - 8));
    double x = margin + nameWidth;
    const double w = lessonColumnWidth();
    for (std::size_t i = 0; i < scoredLessons().size(); ++i) {
        // The result may come from the history instead of the record; the star added to its
        // standing points to the note that drawSummaryPages puts under the table.
        const LessonResult r = cellResult(c, i);
        const int problems = r.problems, right = r.right;
        const std::string standing = standingWords(problems, right) + (r.fromHistory ? " *" : "");
        if (problems > 0) {
            // The tint is inset by a point on each side so that neighbouring tinted cells stay
            // apart, and it is painted before the score that stands on it.
            if (lesson::standing(problems, right) == lesson::Standing::doneWell)
                p.box(x + 1, y + 1, w - 2, rowHeight - 2, {0.85, 0.94, 0.85});
            p.colour({0, 0, 0});
            p.font(9, Weight::bold);
            p.text(x + w / 2, y + 11,
                   std::to_string(right) + "/" + std::to_string(problems) + "  " +
                       std::to_string(lesson::percentRight(right, problems)) + "%",
                   0.5);
            p.font(7);
            p.text(x + w / 2, y + 21, standing, 0.5);
        } else {
            // With no problems there is no score or per cent to show, so the standing stands alone
            // in grey, halfway down the row.
            p.colour({0.45, 0.45, 0.45});
            p.font(7);
            p.text(x + w / 2, y + 16, standing, 0.5);
        }
        x += w;
    }
    p.colour({0, 0, 0});
    p.font(9);
    p.text(x + doneWidth / 2, y + 16, std::to_string(c.lessons), 0.5);
    p.text(x + doneWidth + sheetsWidth / 2, y + 16, std::to_string(c.worksheets), 0.5);
    p.frame(margin, y, contentWidth, rowHeight, 0.3);
}

// " Lessons from 2026-09-01 to 2026-12-18." for a report of a span.
std::string spanSentence(const Span& span) { return span.any() ? " Lessons " + span.words() + "." : ""; }

// Spreads a class over as many pages as it needs, with the heading and table header repeated on
// each. `i` runs on from page to page.
void drawSummaryPages(const Page& p, const ClassResults& cr, std::time_t made, const Span& span) {
    const std::string subtitle = counted(cr.children.size(), "child", "children") +
                                 ", last result of each scored lesson and the standing the menu shows." +
                                 spanSentence(span) + " Made " + localStamp(made) + ".";
    std::size_t i = 0;
    // The test comes last so that a class without children still gets a page with its heading and
    // an empty table.
    do {
        p.heading("Class results: " + cr.className, subtitle);
        double y = margin + 48;
        tableHeader(p, y);
        y += headerHeight;
        // Starts again on each page, so the note appears only under a table that has a starred
        // result.
        bool fromHistory = false;
        // The 14 points kept free at the bottom are for the note. Rows start at 122 and must end
        // by 738, so 23 rows of 26 fit on a page, and the 24th child opens the next one.
        for (; i < cr.children.size() && y + rowHeight <= pageHeight - margin - 14; ++i, y += rowHeight) {
            tableRow(p, cr.children[i], y, i % 2 == 1);
            for (std::size_t k = 0; k < scoredLessons().size(); ++k)
                fromHistory |= cellResult(cr.children[i], k).fromHistory;
        }
        if (fromHistory) {
            p.colour({0.2, 0.2, 0.2});
            p.font(8);
            p.text(margin, y + 12,
                   std::string("* the last lesson in ") + lesson::historyFileName + ": " + lesson::recordFileName +
                       " has no result for it.");
        }
        // Finishes this page and gives the loop a blank one. Each page function in this report
        // ends its own page this way.
        cairo_show_page(p.cr);
    } while (i < cr.children.size());
}

// ---- the grid of facts ---------------------------------------------------------------------------

// The factors along the top and down the side of a grid of the facts a x b.
void drawGridAxes(const Page& p, double x0, double y0, double cell) {
    // The grid is 11 cells each way: the first row and column hold the factors, so the fact a x b
    // lies in column b + 1 and row a + 1. The functions that fill the cells count on this layout.
    p.colour({0, 0, 0});
    p.font(cell * 0.38, Weight::bold);
    p.text(x0 + cell / 2, y0 + cell * 0.62, "x", 0.5);
    for (int k = 0; k < 10; ++k) {
        p.box(x0 + cell * (k + 1), y0, cell, cell, {0.88, 0.90, 0.95});
        p.box(x0, y0 + cell * (k + 1), cell, cell, {0.88, 0.90, 0.95});
        p.colour({0, 0, 0});
        p.text(x0 + cell * (k + 1.5), y0 + cell * 0.62, std::to_string(k), 0.5);
        p.text(x0 + cell / 2, y0 + cell * (k + 1.62), std::to_string(k), 0.5);
    }
}

// Called after the cells are filled, as their boxes would cover half of each line. Twelve lines
// each way enclose 11 cells, and the outer ones are heavier.
void drawGridLines(const Page& p, double x0, double y0, double cell) {
    for (int k = 0; k <= 11; ++k) {
        const double w = k == 0 || k == 11 ? 0.8 : 0.3;
        p.line(x0 + cell * k, y0, x0 + cell * k, y0 + cell * 11, w, {0.5, 0.5, 0.5});
        p.line(x0, y0 + cell * k, x0 + cell * 11, y0 + cell * k, w, {0.5, 0.5, 0.5});
    }
}

// Draws axes, cells and lines in that order, then the key beneath. The key and legend reach about
// 30 points below the grid, and callers leave room for them.
void drawFactGrid(const Page& p, const FactCounts& counts, double x0, double y0, double cell) {
    int total = 0;
    for (const auto& row : counts)
        for (int n : row) total += n;
    drawGridAxes(p, x0, y0, cell);
    for (int a = 0; a < 10; ++a)
        for (int b = 0; b < 10; ++b) {
            const int n = counts[std::size_t(a)][std::size_t(b)];
            const double x = x0 + cell * (b + 1), y = y0 + cell * (a + 1);
            const Colour c = heat(n);
            p.box(x, y, cell, cell, c);
            // A fact that was not missed stays a blank white cell, so the eye goes to the numbers.
            if (n == 0) continue;
            p.colour(lightnessOf(c) > 0.55 ? Colour{0, 0, 0} : Colour{1, 1, 1});
            // Smaller type for a long count, so that it stays inside its cell.
            const std::string count = std::to_string(n);
            p.fittedFont(cell * 0.42, Weight::bold, count, cell * 0.84);
            p.text(x + cell / 2, y + cell * 0.65, count, 0.5);
        }
    drawGridLines(p, x0, y0, cell);
    // The key: row a, column b is the fact a x b.
    p.colour({0.2, 0.2, 0.2});
    p.font(8);
    const double below = y0 + cell * 11 + 14;
    p.text(x0, below, total == 0 ? "No facts missed." :
                                    "Row a, column b: how often a x b was answered wrongly (" + std::to_string(total) +
                                        " in all). Darker is more often.");
    // Without a missed fact there are no shades to explain, so the legend is left out.
    if (total > 0) drawHeatLegend(p, x0, below + 6);
}

// Lists only facts with a count above 0, so it may return fewer than `howMany`, or nothing. The
// facts are gathered in table order and the sort is stable, so of two facts missed equally often,
// 3 x 4 comes before 4 x 3.
std::vector<std::pair<std::string, int>> mostMissed(const FactCounts& counts, std::size_t howMany) {
    std::vector<std::pair<std::string, int>> list;
    for (int a = 0; a < 10; ++a)
        for (int b = 0; b < 10; ++b)
            if (int n = counts[std::size_t(a)][std::size_t(b)]; n > 0)
                list.push_back({std::to_string(a) + " x " + std::to_string(b), n});
    std::stable_sort(list.begin(), list.end(), [](const auto& x, const auto& y) { return x.second > y.second; });
    if (list.size() > howMany) list.resize(howMany);
    return list;
}

// ---- fluency ------------------------------------------------------------------------------------

// The charts show at most a year of weeks.
constexpr std::size_t chartWeeks = 53;

// Each state's fill and mark: the marks tell the states apart without colour.
struct FluencyLook {
    lesson::Fluency state;
    Colour fill;
    const char* mark;
    const char* words;
};
// The legend lists the states in this order, and lookOf falls back on the entry at index 3, so the
// row for facts not asked has to stay fourth.
const FluencyLook fluencyLooks[] = {
    {lesson::Fluency::known, {0.16, 0.47, 0.27}, "\u2713", "known by heart"},
    {lesson::Fluency::slow, {1.0, 0.85, 0.45}, "\u25D4", "right, but slow"},
    {lesson::Fluency::missed, {0.95, 0.60, 0.60}, "\u2717", "missed"},
    {lesson::Fluency::notAsked, {1, 1, 1}, "", "not asked yet"},
};
const FluencyLook& lookOf(lesson::Fluency state) {
    for (const FluencyLook& l : fluencyLooks)
        if (l.state == state) return l;
    return fluencyLooks[3];
}

// Used for the grid and for the swatches of the legend alike, so the key cannot drift from what it
// explains. The dark green of a known fact gets a white mark and the paler fills a black one; the
// empty mark leaves its cell blank.
void drawFluencyCell(const Page& p, const FluencyLook& look, double x, double y, double cell) {
    p.box(x, y, cell, cell, look.fill);
    p.colour(lightnessOf(look.fill) > 0.55 ? Colour{0, 0, 0} : Colour{1, 1, 1});
    p.font(cell * 0.6, Weight::bold);
    p.text(x + cell / 2, y + cell * 0.74, look.mark, 0.5);
}

// Whole seconds are written without a decimal: 3000 gives "3" and 2500 gives "2.5".
std::string seconds(int ms) {
    char buf[16];
    std::snprintf(buf, sizeof buf, ms % 1000 == 0 ? "%.0f" : "%.1f", ms / 1000.0);
    return buf;
}

void drawFluencyGrid(const Page& p, const lesson::FactFluency& fluency, double x0, double y0, double cell) {
    drawGridAxes(p, x0, y0, cell);
    for (int a = 0; a < 10; ++a)
        for (int b = 0; b < 10; ++b)
            drawFluencyCell(p, lookOf(fluency.state(a, b)), x0 + cell * (b + 1), y0 + cell * (a + 1), cell);
    drawGridLines(p, x0, y0, cell);
}

// y is the baseline of the sentence. The four swatches begin 8 below it and take 17 each, so the
// legend ends 76 below y; drawChildPage places the next chart by that height.
void drawFluencyLegend(const Page& p, double x, double y, int fluentMs) {
    p.colour({0.2, 0.2, 0.2});
    p.font(8);
    p.text(x, y,
           "Row a, column b: the fact a x b, by its last " + std::to_string(lesson::fluencyAnswers) + " answers.");
    y += 8;
    for (const FluencyLook& look : fluencyLooks) {
        drawFluencyCell(p, look, x, y, 13);
        p.frame(x, y, 13, 13, 0.4);
        // Set again for each line, because the swatch and its frame have changed both colour and
        // font.
        p.colour({0.1, 0.1, 0.1});
        p.font(8.5);
        std::string words = look.words;
        if (look.state == lesson::Fluency::known) words += ": all right within " + seconds(fluentMs) + " s";
        if (look.state == lesson::Fluency::slow) words += ": all right, one slower";
        if (look.state == lesson::Fluency::missed) words += ": one of them wrong";
        p.text(x + 18, y + 10, words);
        y += 17;
    }
}

// The number of facts known by heart at the end of each week, as bars from 0 to 100.
void drawKnownChart(const Page& p, const std::vector<std::pair<std::string, int>>& all, double x0, double y0, double w,
                    double h) {
    // Room is kept on the left for the numbers and below for two lines of captions. y0 is the
    // baseline of the title, so the title rises a little above it.
    const double left = x0 + 24, right = x0 + w, top = y0 + 14, bottom = y0 + h - 22;
    p.colour({0, 0, 0});
    p.font(10, Weight::bold);
    p.text(x0, y0, "Known by heart, week by week");
    p.font(7);
    for (int n = 0; n <= 100; n += 25) {
        const double y = bottom - (bottom - top) * n / 100.0;
        p.line(left, y, right, y, n == 0 ? 0.8 : 0.3, {0.6, 0.6, 0.6});
        p.colour({0.2, 0.2, 0.2});
        p.text(left - 4, y + 2.5, std::to_string(n), 1);
    }
    // Only the last chartWeeks entries are drawn: of 60 weeks the first 7 are skipped, and the
    // caption then says so.
    const std::size_t first = all.size() > chartWeeks ? all.size() - chartWeeks : 0;
    const std::vector<std::pair<std::string, int>> weeks(all.begin() + std::ptrdiff_t(first), all.end());
    if (weeks.empty()) return;
    // The width is shared among at least 8 places, so that a child with one or two weeks gets
    // narrow bars at the left instead of one huge block. Bars stand by their place in the list,
    // not by date, so a week that is not in it leaves no gap.
    const double step = (right - left - 4) / double(std::max<std::size_t>(weeks.size(), 8));
    for (std::size_t i = 0; i < weeks.size(); ++i) {
        // There are 100 facts, so the count is also the per cent of the full height: 50 known
        // fills half.
        const double x = left + 2 + step * double(i), height = (bottom - top) * weeks[i].second / 100.0;
        p.box(x + step * 0.15, bottom - height, step * 0.7, height, {0.16, 0.47, 0.27});
    }
    p.colour({0.2, 0.2, 0.2});
    p.font(7);
    p.text(left, bottom + 10, "week of " + weeks.front().first);
    // With a single week the date on the left says it all.
    if (weeks.size() > 1) p.text(right, bottom + 10, weeks.back().first, 1);
    p.text((left + right) / 2, bottom + 19,
           counted(weeks.size(), "week with answers", "weeks with answers") +
               (first > 0 ? " (the last " + std::to_string(chartWeeks) + ")" : ""),
           0.5);
}

// Each fact's share of the children with answers who know it by heart, as a per cent, and
// how often the class answered it wrongly.
struct ClassFluency {
    std::array<std::array<int, 10>, 10> percent{};
    FactCounts wrong{};
    // Only the children with answers in the facts file; this is what `percent` is a share of.
    int children = 0;
};

ClassFluency classFluencyOf(const ClassResults& cr) {
    ClassFluency f;
    std::array<std::array<int, 10>, 10> knowing{};
    for (const Child& c : cr.children) {
        // A child without answers would otherwise count as knowing nothing and pull each share
        // down.
        if (!c.factAnswers) continue;
        ++f.children;
        const lesson::FactFluency& fluency = c.fluency;
        for (std::size_t x = 0; x < 10; ++x)
            for (std::size_t y = 0; y < 10; ++y)
                knowing[x][y] += fluency.state(int(x), int(y)) == lesson::Fluency::known;
        for (std::size_t x = 0; x < 10; ++x)
            for (std::size_t y = 0; y < 10; ++y) f.wrong[x][y] += c.wrongFacts[x][y];
    }
    // Worked out after all children are counted, as the share needs the final number of them. With
    // no child counted it stays 0.
    for (std::size_t x = 0; x < 10; ++x)
        for (std::size_t y = 0; y < 10; ++y)
            f.percent[x][y] = f.children > 0 ? lesson::percentRight(knowing[x][y], f.children) : 0;
    return f;
}

// Lighter where few know the fact; the per cent stands in every cell.
Colour shareShade(int percent) {
    // Goes from white at 0 to a dark green at 100; 50 gives 0.6, 0.725, 0.65. With the 0.55 limit
    // in drawShareGrid, writing turns from black to white at 71 per cent.
    const double t = percent / 100.0;
    return {1 - 0.80 * t, 1 - 0.55 * t, 1 - 0.70 * t};
}

// Unlike the grid of missed facts, a 0 is written out too, since here it says that none of these
// children knows the fact.
void drawShareGrid(const Page& p, const ClassFluency& f, double x0, double y0, double cell) {
    drawGridAxes(p, x0, y0, cell);
    for (std::size_t a = 0; a < 10; ++a)
        for (std::size_t b = 0; b < 10; ++b) {
            const int n = f.percent[a][b];
            const double x = x0 + cell * double(b + 1), y = y0 + cell * double(a + 1);
            const Colour c = shareShade(n);
            p.box(x, y, cell, cell, c);
            p.colour(lightnessOf(c) > 0.55 ? Colour{0, 0, 0} : Colour{1, 1, 1});
            p.font(cell * 0.34, Weight::bold);
            p.text(x + cell / 2, y + cell * 0.62, std::to_string(n) + "%", 0.5);
        }
    drawGridLines(p, x0, y0, cell);
}

void drawFluencyClassPage(const Page& p, const ClassResults& cr, const DataFolder& data) {
    const ClassFluency f = classFluencyOf(cr);
    int lessons = 0;
    // Counts the lessons of the whole class, while the number of children in the subtitle covers
    // only those with fact answers.
    for (const Child& c : cr.children) lessons += c.lessons;
    p.heading(cr.className + ": the facts the class knows by heart",
              counted(std::size_t(lessons), "scored lesson", "scored lessons") + ", the facts of " +
                  counted(std::size_t(f.children), "child", "children") + " with answers in " + lesson::factsFileName +
                  "." + spanSentence(data.span));
    drawShareGrid(p, f, margin, margin + 56, 36);
    p.colour({0.2, 0.2, 0.2});
    p.font(8);
    const double below = margin + 56 + 36 * 11 + 14;
    p.text(margin, below,
           "Row a, column b: the share of these children who know a x b by heart (the last " +
               std::to_string(lesson::fluencyAnswers) + " answers right within " + seconds(data.fluentMs) +
               " s). Darker is more.");
    const double y = below + 34;
    p.colour({0, 0, 0});
    p.font(11, Weight::bold);
    p.text(margin, y, "Missed most often");
    p.font(10);
    double row = y + 18;
    // Ten rows of 15 points are what fits comfortably under the grid: the first baseline is at 558
    // and the tenth at 693, above the bottom margin at 752.
    const auto most = mostMissed(f.wrong, 10);
    if (most.empty()) p.text(margin + 10, row, "No fact answered wrongly.");
    for (const auto& [fact, n] : most) {
        p.text(margin + 10, row, fact);
        p.text(margin + 90, row, std::to_string(n) + (n == 1 ? " time" : " times"));
        row += 15;
    }
    cairo_show_page(p.cr);
}

void drawClassPage(const Page& p, const ClassResults& cr) {
    // Adds up the children's `missed` counts, where the fluency page uses their `wrongFacts`.
    FactCounts counts{};
    int lessons = 0, worksheets = 0, problemsMissed = 0;
    for (const Child& c : cr.children) {
        lessons += c.lessons;
        worksheets += c.worksheets;
        problemsMissed += c.problemsMissed;
        for (std::size_t a = 0; a < 10; ++a)
            for (std::size_t b = 0; b < 10; ++b) counts[a][b] += c.missed[a][b];
    }
    p.heading(cr.className + ": the facts the class missed",
              counted(std::size_t(lessons), "scored lesson", "scored lessons") + ", " +
                  counted(std::size_t(worksheets), "worksheet", "worksheets") + " printed, " +
                  counted(std::size_t(problemsMissed), "long multiplication or decimal problem",
                          "long multiplication and decimal problems") +
                  " answered wrongly.");
    drawFactGrid(p, counts, margin, margin + 56, 36);
    // The 56 points below the grid hold the key and the legend that drawFactGrid puts there.
    const double y = margin + 56 + 36 * 11 + 56;
    p.colour({0, 0, 0});
    p.font(11, Weight::bold);
    p.text(margin, y, "Missed most often");
    p.font(10);
    double row = y + 18;
    for (const auto& [fact, n] : mostMissed(counts, 10)) {
        p.text(margin + 10, row, fact);
        p.text(margin + 90, row, std::to_string(n) + (n == 1 ? " time" : " times"));
        row += 15;
    }
    cairo_show_page(p.cr);
}

// ---- a child's page ---------------------------------------------------------------------------------

// The chart's points: each program's per cent of a week's problems, for the last year of weeks.
struct ChartPoint {
    // `at` is the week's place along the x axis, counted from 0. `program` is an index that
    // drawChart matches against chartPrograms(), so the sums in each week have to be in that same
    // order.
    std::size_t at, program;
    int percent;
};
struct ChartData {
    std::vector<ChartPoint> points;
    std::size_t places = 0;  // along the x axis
    std::string title, first, last, caption;
};

// A point a week and program however many lessons there are, so that a year of them reads.
ChartData chartOf(const Child& c) {
    ChartData d;
    d.title = "Per cent right, week by week";
    // Leaves `places` at 0, which drawChart takes as the sign to write its "no lessons" line
    // instead of curves.
    if (c.weeks.empty()) return d;
    auto week = c.weeks.begin();
    if (c.weeks.size() > chartWeeks) std::advance(week, c.weeks.size() - chartWeeks);
    d.first = week->first;
    // Each week takes a place whether or not a given program was used in it, so the points of all
    // programs for one week stand above each other.
    for (; week != c.weeks.end(); ++week, ++d.places) {
        d.last = week->first;
        // The per cent is of the week's sums, not a mean of lessons: 8 of 10 and 20 of 40 give 28
        // of 50, so 56, where the mean of 80 and 50 would be 65. Programs without a lesson that
        // week get no point.
        for (std::size_t k = 0; k < week->second.size(); ++k)
            if (const WeekSums& w = week->second[k]; w.lessons > 0)
                d.points.push_back({d.places, k, lesson::percentRight(w.right, w.problems)});
    }
    d.caption =
        counted(d.places, "week with lessons", "weeks with lessons, each program's problems of the week together") +
        (c.weeks.size() > chartWeeks ? " (the last " + std::to_string(chartWeeks) + ")" : "");
    return d;
}

void drawChart(const Page& p, const Child& c, double x0, double y0, double w, double h) {
    // The strip above `top` holds the title and the legend, the one below `bottom` the dates and
    // the caption, and the one left of `left` the per cents.
    const double left = x0 + 30, right = x0 + w - 10, top = y0 + 34, bottom = y0 + h - 22;
    const double legendY = y0 + 22;
    const ChartData d = chartOf(c);
    p.colour({0, 0, 0});
    p.font(11, Weight::bold);
    p.text(x0, y0 + 8, d.title);
    p.font(7);
    for (int pc = 0; pc <= 100; pc += 20) {
        const double y = bottom - (bottom - top) * pc / 100.0;
        p.line(left, y, right, y, pc == 0 ? 0.8 : 0.3, {0.6, 0.6, 0.6});
        p.colour({0.2, 0.2, 0.2});
        p.text(left - 4, y + 2.5, std::to_string(pc) + "%", 1);
    }
    p.line(left, top, left, bottom, 0.8, {0.6, 0.6, 0.6});
    const std::size_t n = d.places;
    // A single week is put in the middle, which also avoids dividing by n - 1 = 0. More weeks are
    // spread evenly, 8 points in from either end so that markers do not sit on the axis.
    auto xOf = [&](std::size_t i) { return n <= 1 ? (left + right) / 2 : left + 8 + (right - left - 16) * double(i) / double(n - 1); };
    // Page y grows downwards, so 0 per cent lies at `bottom` and 100 at `top`.
    auto yOf = [&](const ChartPoint& pt) { return bottom - (bottom - top) * pt.percent / 100.0; };
    if (n == 0) {
        p.colour({0.4, 0.4, 0.4});
        p.font(10);
        p.text((left + right) / 2, (top + bottom) / 2, "No scored lessons yet.", 0.5);
        return;
    }
    p.colour({0.2, 0.2, 0.2});
    p.font(7);
    p.text(xOf(0), bottom + 11, d.first, n == 1 ? 0.5 : 0);
    if (n > 1) p.text(xOf(n - 1), bottom + 11, d.last, 1);
    p.text((left + right) / 2, bottom + 20, d.caption, 0.5);

    double legendX = right;
    const std::vector<const rt::Program*> charted = chartPrograms();
    // Runs from the last program to the first because the legend is built from the right edge
    // leftwards; it then reads in program order. The first program's curve is drawn last and so
    // lies on top.
    for (std::size_t k = charted.size(); k-- > 0;) {
        const rt::ChartStyle& look = charted[k]->chart;
        const Colour colour{look.red, look.green, look.blue};
        // A first dash of 0 means a solid line. cairo turns dashing off for a count of 0, whereas
        // a pattern made up of zeros would put the context in an error state and stop further
        // drawing.
        const int dashCount = look.dashes[0] > 0 ? int(look.dashes.size()) : 0;
        std::vector<ChartPoint> points;
        for (const ChartPoint& pt : d.points)
            if (pt.program == k) points.push_back(pt);
        p.colour(colour);
        cairo_set_line_width(p.cr, 1.6);
        cairo_set_dash(p.cr, look.dashes.data(), dashCount, 0);
        // Joins the points that exist, so the line runs straight across weeks in which the program
        // was not used.
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (i == 0) cairo_move_to(p.cr, xOf(points[i].at), yOf(points[i]));
            else cairo_line_to(p.cr, xOf(points[i].at), yOf(points[i]));
        }
        cairo_stroke(p.cr);
        // The dashes would otherwise stay set and break up later grid lines and frames.
        cairo_set_dash(p.cr, nullptr, 0, 0);
        // Smaller markers beyond 40 weeks, where they would run into each other.
        for (const ChartPoint& pt : points) drawMarker(p, look.marker, xOf(pt.at), yOf(pt), n > 40 ? 2.2 : 3);
        // The legend, right to left along the top.
        const std::string name = programTitle(charted[k]->name);
        p.font(8);
        // Moves to the left end of the name, so the font has to be set first. The sample line then
        // takes the 30 points before the name with its marker at the middle, and the step of 44
        // below leaves 14 points to the next entry.
        legendX -= p.width(name);
        p.colour({0, 0, 0});
        p.text(legendX, legendY + 3, name);
        p.colour(colour);
        cairo_set_line_width(p.cr, 1.6);
        cairo_set_dash(p.cr, look.dashes.data(), dashCount, 0);
        cairo_move_to(p.cr, legendX - 30, legendY);
        cairo_line_to(p.cr, legendX - 6, legendY);
        cairo_stroke(p.cr);
        cairo_set_dash(p.cr, nullptr, 0, 0);
        drawMarker(p, look.marker, legendX - 18, legendY, 3);
        legendX -= 44;
    }
}

void drawRecentLessons(const Page& p, const Child& c, double x0, double y0, std::size_t howMany) {
    p.colour({0, 0, 0});
    p.font(11, Weight::bold);
    p.text(x0, y0, "Recent lessons");
    // Offsets from x0. The cells below work out their widths from these numbers, so a column can
    // be moved here alone.
    const double cols[] = {0, 62, 200, 250, 285, 325};
    const char* heads[] = {"Date", "Lesson", "Right", "%", "Time", "Answered wrongly"};
    p.font(7.5, Weight::bold);
    for (int k = 0; k < 6; ++k) p.text(x0 + cols[k], y0 + 14, heads[k]);
    p.font(7.5);
    double y = y0 + 26;
    const std::size_t first = c.recent.size() > howMany ? c.recent.size() - howMany : 0;
    // Walks back from the end of the list, so its last entry comes first: of 25 lessons with
    // howMany 10, the entries 24 down to 15. The test comes before the decrement, so the loop also
    // ends properly when `first` is 0 or the list is empty.
    for (std::size_t i = c.recent.size(); i-- > first; y += 11) {
        const auto& e = c.recent[i];
        std::string missed;
        for (const auto& m : e.missed) missed += (missed.empty() ? "" : ", ") + m;
        char time[16];
        // 125 seconds give 2:05.
        std::snprintf(time, sizeof time, "%d:%02d", e.seconds / 60, e.seconds % 60);
        p.text(x0 + cols[0], y, dateOf(e.time));
        // The 4 points taken off keep a shortened title from touching the next column.
        p.text(x0 + cols[1], y, p.fitted(programTitle(e.program) + ", " + e.option, cols[2] - cols[1] - 4));
        p.text(x0 + cols[2], y, std::to_string(e.right) + "/" + std::to_string(e.problems));
        p.text(x0 + cols[3], y, std::to_string(lesson::percentRight(e.right, e.problems)) + "%");
        p.text(x0 + cols[4], y, time);
        // The last column gets the rest of the page width, 207 points; a longer list of misses is
        // cut with dots.
        p.text(x0 + cols[5], y, p.fitted(missed.empty() ? "-" : missed, contentWidth - cols[5]));
    }
}

void drawChildPage(const Page& p, const Child& c, const DataFolder& data) {
    p.heading(c.name + ", " + c.className, counted(std::size_t(c.lessons), "scored lesson", "scored lessons") + ", " +
                                               counted(std::size_t(c.worksheets), "worksheet", "worksheets") +
                                               " printed." + spanSentence(data.span));
    // Without fact answers there is no fluency to show, so the page has a taller chart and the
    // grid of missed facts, and ends here.
    if (!c.factAnswers) {
        drawChart(p, c, margin, margin + 50, contentWidth, 230);
        const double gridTop = margin + 300;
        p.colour({0, 0, 0});
        p.font(11, Weight::bold);
        p.text(margin, gridTop - 8, "Times tables facts missed");
        drawFactGrid(p, c.missed, margin, gridTop, 22);
        drawRecentLessons(p, c, margin, gridTop + 22 * 11 + 52, 10);
        cairo_show_page(p.cr);
        return;
    }
    drawChart(p, c, margin, margin + 50, contentWidth, 200);
    const double gridTop = margin + 282, cell = 21;
    const lesson::FactFluency& fluency = c.fluency;
    p.colour({0, 0, 0});
    p.font(11, Weight::bold);
    p.text(margin, gridTop - 8, "Times tables facts");
    drawFluencyGrid(p, fluency, margin, gridTop, cell);
    // The column to the right of the grid starts at 295 and is 277 wide; it holds the count, the
    // legend and the weekly bars.
    const double side = margin + cell * 11 + 24, sideWidth = pageWidth - margin - side;
    p.colour({0, 0, 0});
    p.font(12, Weight::bold);
    p.text(side, gridTop + 4, "Known by heart: " + std::to_string(fluency.knownCount()) + " of 100 facts.");
    drawFluencyLegend(p, side, gridTop + 22, data.fluentMs);
    // Starts 118 below the top of the grid, clear of the legend, and takes the 113 points left, so
    // that it ends level with the grid.
    drawKnownChart(p, c.knownByWeek, side, gridTop + 118, sideWidth, cell * 11 - 118);
    drawRecentLessons(p, c, margin, gridTop + cell * 11 + 30, 10);
    cairo_show_page(p.cr);
}

}  // namespace

// Draws class by class onto one context and returns what writeCairoPdf returns. `made` is printed
// on the summary pages only.
int writeReportPdf(int fd, const DataFolder& data, std::time_t made) {
    return rt::writeCairoPdf(fd, pageWidth, pageHeight, [&](cairo_t* cr) {
        const Page page{cr};
        for (const ClassResults& group : data.classes) {
            drawSummaryPages(page, group, made, data.span);
            // One child with fact answers is enough for the class to get the fluency page;
            // drawChildPage then chooses the layout again for each child.
            if (std::any_of(group.children.begin(), group.children.end(), [](const Child& c) { return c.factAnswers; }))
                drawFluencyClassPage(page, group, data);
            else drawClassPage(page, group);
            for (const Child& c : group.children) drawChildPage(page, c, data);
        }
    });
}

// Header and rows are built from the same scoredLessons() in the same order, four columns a
// lesson, so a column added to one has to be added to the other. Results taken from the history
// are written like the rest, without the star of the report.
std::string summaryCsv(const DataFolder& data) {
    // looksLikeSummaryCsv recognises such a file by the start "class,name,", so these two columns
    // have to stay first and keep their names.
    std::string csv = "class,name";
    for (const ScoredLesson& l : scoredLessons()) {
        const std::string name = std::string(l.title) + " " + l.label;
        for (const char* part : {" right", " problems", " per cent", " standing"}) csv += "," + lesson::csvField(name + part);
    }
    csv += ",lessons,worksheets\r\n";
    for (const ClassResults& cr : data.classes)
        for (const Child& c : cr.children) {
            csv += lesson::csvField(c.className) + "," + lesson::csvField(c.name);
            for (std::size_t i = 0; i < scoredLessons().size(); ++i) {
                const LessonResult r = cellResult(c, i);
                const int problems = r.problems, right = r.right;
                // Without problems the three number columns are left empty rather than 0, so a
                // lesson not done cannot be read as a score of nothing. The standing is written in
                // either case, which keeps the count of columns the same.
                if (problems > 0)
                    csv += "," + std::to_string(right) + "," + std::to_string(problems) + "," +
                           std::to_string(lesson::percentRight(right, problems));
                else
                    csv += ",,,";
                csv += "," + standingWords(problems, right);
            }
            csv += "," + std::to_string(c.lessons) + "," + std::to_string(c.worksheets) + "\r\n";
        }
    return csv;
}

}  // namespace results
