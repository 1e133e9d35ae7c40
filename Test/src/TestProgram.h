#pragma once

class QApplication;

// The application-wide settings of TessraTest: window icon, organisation
// name and style sheet. The program and its tests set up alike.
void SetUpTestProgram(QApplication& app);
