// The start-up that a program's two entry points share.
#pragma once

// Answers false when a C initializer failed; the program then exits at once.
bool peecStartProgram();
