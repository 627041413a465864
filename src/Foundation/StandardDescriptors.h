#pragma once
// Guards the three standard descriptors of a program at start-up.

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so no
// file or socket the program opens later takes its number: a closed standard
// output would otherwise receive what the program prints, a socket included.
void openClosedStandardDescriptors();
