// The DLL planted_needs_dll.exe needs, built where Wine does not look.
__declspec(dllexport) int PlantedDllFunction() { return 0; }
