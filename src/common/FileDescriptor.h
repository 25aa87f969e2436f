#pragma once

// The C runtime's file descriptors, which both platforms have: what the plug-in's parse lines,
// the host log and the host's capture of standard output are written through.

#include <cstdio>
#include <string_view>

namespace Norvik::Descriptor {

constexpr int kStandardOutput = 1;
constexpr int kStandardError = 2;

/// Writes all of `bytes` to descriptor `fd`, again after an interrupted write; answers false
/// when a write fails or writes nothing.
bool writeAll(int fd, std::string_view bytes);
/// A new descriptor for what `fd` refers to; -1 with errno set on failure.
int duplicate(int fd);
/// Makes descriptor `onto` refer to what `fd` refers to; -1 with errno set on failure.
int duplicateOnto(int fd, int onto);
/// Closes `fd`.
void close(int fd);
/// The descriptor of stdio stream `file`.
int of(std::FILE* file);
/// Makes `fd` carry bytes as they are: Windows' text mode would turn each '\n' into CR LF.
void setBinary(int fd);
/// Whether `fd` is a terminal (a console on Windows).
bool isTerminal(int fd);

} // namespace Norvik::Descriptor
