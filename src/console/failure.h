// Failures: every failing console or file operation throws one Failure with an
// error code and the location number of the program step that was running.
#pragma once

#include <string>

namespace wordsets {

struct Failure {
  int code;      // error code, see errorText
  int location;  // program step, see setLocation
};

// Error codes the program can meet.
enum ErrorCode : int {
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kOutOfMemory = 7,
  kSubscriptOutOfRange = 9,
  kOutOfStringSpace = 14,
  kBadFileNameOrNumber = 52,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kFileAlreadyOpen = 55,
  kDeviceIoError = 57,
  kDiskFull = 61,
  kInputPastEnd = 62,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kDiskMediaError = 72,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

// The text of an error code ("File not found"); "Unprintable error" for others.
std::string errorText(int code);

// The error code for a system errno value.
int errorCodeForErrno(int err);

// Location numbers are small constants per program step; the flows set the
// current one before each step so that a failure can be traced to it.
void setLocation(int location);
int currentLocation();

[[noreturn]] void fail(int code);

}  // namespace wordsets
