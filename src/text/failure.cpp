/*
 * Turns error codes and system errno values into the program's failures and their texts, and
 * tracks which program step is running. FailureStep objects save and restore one program-wide step
 * number, so steps nest like a stack. fail and failErrno throw a Failure stamped with that number,
 * and errorText, plainText and errorReference render a caught one.
 */
#include "text/failure.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include "text/numbers.h"

namespace wordsets {

namespace {

// The 21 in the type must match the number of entries: one more entry does not compile.
constexpr std::array<std::pair<int, const char*>, 21> kErrorTexts = {{
    {kIllegalFunctionCall, "Illegal function call"},
    {kOverflow, "Overflow"},
    {kOutOfMemory, "Out of memory"},
    {kSubscriptOutOfRange, "Subscript out of range"},
    {kOutOfStringSpace, "Out of string space"},
    {kBadFileNameOrNumber, "Bad file name or number"},
    {kFileNotFound, "File not found"},
    {kBadFileMode, "Bad file mode"},
    {kFileAlreadyOpen, "File already open"},
    {kFileAlreadyExists, "File already exists"},
    {kDeviceIoError, "Device I/O error"},
    {kDiskFull, "Disk full"},
    {kInputPastEnd, "Input past end of file"},
    {kBadFileName, "Bad file name"},
    {kTooManyFiles, "Too many files"},
    {kDeviceUnavailable, "Device unavailable"},
    {kPermissionDenied, "Permission denied"},
    {kDiskNotReady, "Disk not ready"},
    {kDiskMediaError, "Disk-media error"},
    {kPathFileAccessError, "Path/File access error"},
    {kPathNotFound, "Path not found"},
}};


}  // namespace

std::string errorText(int code) {
  for (const auto& [c, text] : kErrorTexts)
    if (c == code) return text;
  // Codes not in the list, 0 among them, get this text.
  return "Unprintable error";
}

int errorCodeForErrno(int err) {
  switch (err) {
    case ENOENT: return kFileNotFound;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kDiskFull;
    case EACCES:
    case EPERM:
    case EROFS: return kPermissionDenied;
    case ENAMETOOLONG:
    case EINVAL: return kBadFileName;
    case ENOTDIR: return kPathNotFound;
    case EISDIR:
    case EBUSY:
    case ETXTBSY: return kPathFileAccessError;
    case EEXIST: return kFileAlreadyExists;
    case EMFILE:
    case ENFILE: return kTooManyFiles;
    case ENOMEM: return kOutOfMemory;
    case ENXIO:
    case ENODEV: return kDeviceUnavailable;
    // Any errno not listed above, EIO among them, becomes a device I/O error.
    default: return kDeviceIoError;
  }
}

std::string errorReference(const Failure& failure) {
  // The blanks after the colons come from numberText, which puts one before each non-negative
  // number.
  return "Error Detected Ref:" + numberText(failure.code) + ":" + numberText(failure.location);
}

namespace {

int currentStep = 0;  // the innermost FailureStep's number

}  // namespace

FailureStep::FailureStep(int location) : before_(currentStep) { currentStep = location; }
// Restores the number found at construction, even after moveTo, so the enclosing step's number is
// back once this step ends.
FailureStep::~FailureStep() { currentStep = before_; }
void FailureStep::moveTo(int location) { currentStep = location; }

// The location is read when the failure is thrown, so it names the innermost step still alive.
void fail(int code) { throw Failure{code, currentStep, {}}; }
void fail(int code, std::string reason) { throw Failure{code, currentStep, std::move(reason)}; }
void failErrno(int err) { fail(errorCodeForErrno(err), std::strerror(err)); }

std::string plainText(const Failure& failure) {
  return failure.reason.empty() ? errorText(failure.code) : failure.reason;
}

}  // namespace wordsets
