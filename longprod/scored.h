// The step-by-step problems (option 3) and the answers only (option 4).
#pragma once

namespace longprod {

void runStepByStep();
void runAnswersOnly();

}  // namespace longprod
