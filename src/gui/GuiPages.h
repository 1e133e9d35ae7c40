#pragma once

// Tells the page manager how to build each page of the program. Called once
// by the top-level window before the pages are created; a page no family
// provides yet is built as a stand-in with its name.
void RegisterGuiPages();
