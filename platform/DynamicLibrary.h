// Run-time loading of shared libraries by path.
#pragma once

#include <string>

namespace platform {

using LibraryHandle = void*;

// Loads the library at `path` (a bare name is searched as the system loader
// searches it). Returns none on failure; LastLibraryError() then says why.
LibraryHandle OpenLibrary(const char* path);

// The address of the exported symbol, or none.
void* FindSymbol(LibraryHandle library, const char* name);

// Drops one reference to the library; true when the system accepted it.
bool CloseLibrary(LibraryHandle library);

// The loader's text for the calling thread's last failed OpenLibrary or
// FindSymbol; empty when there is none.
std::string LastLibraryError();

// The directory of the loaded file that holds `address`, ending with '/';
// empty when the address lies in no loaded file.
std::string DirectoryOfAddress(const void* address);
// The same directory with symbolic links and relative parts resolved
// (realpath of the file); empty when that fails.
std::string RealDirectoryOfAddress(const void* address);

}  // namespace platform
