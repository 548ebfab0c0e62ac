// A Windows program that needs a DLL kept out of its way, for
// with-wine-check: how a program that Wine cannot load shows in a test's
// output. planted_dll.cpp is that DLL.
int PlantedDllFunction();

int main() { return PlantedDllFunction(); }
