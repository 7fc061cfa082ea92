// The package's own menu between the launcher and the lessons: it asks who is playing,
// shows how the student stands in each lesson, and starts the chosen program.
#pragma once

namespace menu {

// The whole program: the student's name and class when none is known yet, then the
// choices until one hands over to a program or ends the package. Never returns.
void runMenu();

// Fills guidePicture and donePicture of the shared picture set from menu's own art.
void buildMenuPictures();

}  // namespace menu
