/*
 * Formats the texts of the errors that name a file or an index and hands them to the base class;
 * index 7 gives "List index out of bounds (7)".
 */
#include "VORN_RT/platform/core/Errors.h"

EFOpenError::EFOpenError(const std::string& fileName)
    : EVornError("The file " + fileName + " cannot be opened.") {}

EFCreateError::EFCreateError(const std::string& fileName)
    : EVornError("Cannot create file \"" + fileName + "\"") {}

EFCreateError::EFCreateError(const std::string& fileName, const std::string& reason)
    : EVornError("Cannot create file \"" + fileName + "\": " + reason) {}

EListError::EListError(long long index)
    : EVornError("List index out of bounds (" + std::to_string(index) + ")") {}
