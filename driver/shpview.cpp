// shpview — the real-time scene viewer.
#include "driver/driver.h"
#include "platform/errors.h"

int main(int argc, char** argv) { return plat::RunProgram(driver::ViewerMain, argc, argv); }
