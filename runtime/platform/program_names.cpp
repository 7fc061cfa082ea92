/*
 * Looks up a requested name in the package's program list, ignoring ASCII case.
 */
#include "runtime/platform/program_names.h"

#include "package/programs.h"

namespace rt {

std::string packageProgramName(const std::string& name) {
    std::string wanted = name;
    for (char& c : wanted)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    // A listed name containing capitals could never match.
    for (const char* program : package::programNames)
        if (wanted == program) return program;
    return {};
}

}  // namespace rt
