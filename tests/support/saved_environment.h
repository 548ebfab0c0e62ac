// Environment variables put back as a test found them: their old values,
// or unset again. Through SDL's own calls, which on Windows read and write
// the process's environment rather than the C library's copy of it.
#pragma once

#include <SDL.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <stdlib.h>
#endif

#include <initializer_list>
#include <string>
#include <vector>

class SavedEnvironment {
 public:
  explicit SavedEnvironment(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      const char* value = SDL_getenv(name);
      saved_.push_back({name, value != nullptr, value ? value : ""});
    }
  }
  ~SavedEnvironment() {
    for (const Variable& v : saved_) {
      if (v.set)
        SDL_setenv(v.name.c_str(), v.value.c_str(), 1);
      else
        Unset(v.name.c_str());
    }
  }
  SavedEnvironment(const SavedEnvironment&) = delete;
  SavedEnvironment& operator=(const SavedEnvironment&) = delete;

 private:
  struct Variable {
    std::string name;
    bool set;
    std::string value;
  };
  static void Unset(const char* name) {
#ifdef _WIN32
    SetEnvironmentVariableA(name, nullptr);
#else
    unsetenv(name);
#endif
  }
  std::vector<Variable> saved_;
};
