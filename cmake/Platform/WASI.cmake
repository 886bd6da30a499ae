# WebAssembly programs for the WebAssembly System Interface: static, one file each.
include(Platform/Generic)
set(CMAKE_EXECUTABLE_SUFFIX .wasm)
