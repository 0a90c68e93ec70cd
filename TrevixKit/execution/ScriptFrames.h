#pragma once
// The frames on the pipes between the window's process and a script worker: a kind byte,
// then for jobs and answers a length and the bytes. To the worker: 'J' (a job: the count of
// fields, then each field as length and bytes) and 'S' (stop). From the worker: 'A' (the
// scripts are starting) and 'D' (the answer, JSON). Kept apart from the worker's side so
// that the window's process never links the script engine.
#include <cstdint>
#include <string>
#include <string_view>

namespace TrevixKit::ScriptFrames {

constexpr char job = 'J';
constexpr char stop = 'S';
constexpr char armed = 'A';
constexpr char answer = 'D';

void appendNumber(std::string& to, std::uint64_t number);
std::uint64_t numberAt(std::string_view bytes);
void appendField(std::string& to, std::string_view field);
bool writeAll(int fd, std::string_view bytes);
bool readExactly(int fd, std::size_t size, std::string& into);

} // namespace TrevixKit::ScriptFrames
