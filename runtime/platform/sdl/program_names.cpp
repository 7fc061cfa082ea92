/*
 * Turns a requested name into the package's own spelling through findProgram, empty when unknown.
 */
#include "runtime/platform/sdl/program_names.h"

#include "runtime/program.h"

namespace rt {

std::string packageProgramName(const std::string& name) {
    const rt::Program* program = rt::findProgram(name);
    return program ? program->name : std::string();
}

}  // namespace rt
