// Saved worksheet jobs sent on to the classroom's printer through CUPS (libcups, never a
// command). The PDF on disk is what is printed, so the sheet that comes out is the one kept.
#pragma once

#include <memory>
#include <string>

namespace rt {

// How long one exchange with the print service may take before it counts as no answer.
constexpr double printerAnswerSeconds = 3;
// How long the program waits for the whole job to be handed to the printer.
constexpr double printerPatienceSeconds = 6;

// Which printer the package uses, from the MULTIPLICATION_PRINTER setting: unset or empty
// for CUPS's default destination, "none" for no printing, otherwise a queue's name.
struct PrinterChoice {
    bool printing = true;
    std::string queue = {};  // "" for CUPS's default destination
};
PrinterChoice printerChoice(const char* setting);

// The printer's part of the notice after a job: "Sent to Classroom-Laser" (with what CUPS
// says is wrong with it, if anything: "Sent to Classroom-Laser. Classroom-Laser is not
// answering", a fault), or why the job was not sent ("Not printed: Classroom-Laser is
// paused", a fault); empty when no printer is used (printing switched off, or no printer
// set up on this machine).
struct PrinterReport {
    std::string text;
    bool fault = false;
};

// Sends the PDF to the chosen printer as a job named `title`, giving up on any exchange
// that takes longer than `answerSeconds`. On a printer whose paper is not the PDF's, the
// PDF is first laid out again from `stream` on the printer's paper. Blocks:
// PrinterSubmission runs it on a thread.
PrinterReport printOnPrinter(const PrinterChoice& choice, const std::string& pdfPath, const std::string& title,
                             const std::string& stream, double answerSeconds = printerAnswerSeconds);

// printOnPrinter on a thread of its own, so that the window can go on answering while the
// print service is asked.
class PrinterSubmission {
public:
    PrinterSubmission(PrinterChoice choice, std::string pdfPath, std::string title, std::string stream);
    // A submission still running when given up finishes on its own, and prints nothing
    // more once it has been given up.
    ~PrinterSubmission();
    PrinterSubmission(const PrinterSubmission&) = delete;
    PrinterSubmission& operator=(const PrinterSubmission&) = delete;

    // True once the job has been handed over or refused; waits at most `seconds`.
    bool finished(double seconds);
    // The report once finished; before that, gives the submission up as unanswered.
    PrinterReport report();

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace rt
