// The demonstration (option 1) and the examples with help (option 2).
#pragma once

namespace longprod {

void runDemonstration();
void runExamples();

}  // namespace longprod
