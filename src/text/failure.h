// Failures: every failing console or file operation throws one Failure with an
// error code and the location number of the program step that was running.
#pragma once

#include <string>

namespace wordsets {

struct Failure {
  int code;            // error code, see errorText
  int location;        // program step, see FailureStep
  std::string reason;  // what happened in plain words ("Permission denied"); may be empty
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
  kFileAlreadyExists = 58,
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

// Location numbers are small constants per program step. A step holds its
// number while its FailureStep lives, so that a failure thrown meanwhile
// names it; when it ends, the number of the step around it is back (0
// outside every step).
class FailureStep {
 public:
  explicit FailureStep(int location);
  ~FailureStep();
  FailureStep(const FailureStep&) = delete;
  FailureStep& operator=(const FailureStep&) = delete;

  void moveTo(int location);  // the next step of the same scope

 private:
  int before_;
};

[[noreturn]] void fail(int code);
[[noreturn]] void fail(int code, std::string reason);
// The error code for errno, with the system's own words for it as the reason.
[[noreturn]] void failErrno(int err);

// The failure in plain words: its reason, or the error code's text.
std::string plainText(const Failure& failure);

// "Error Detected Ref: 53: 205": how the editor's and the restart recoveries
// report a failure.
std::string errorReference(const Failure& failure);

}  // namespace wordsets
