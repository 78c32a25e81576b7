#include "failures.h"

ERangeError::ERangeError() : std::runtime_error("Range check error") {}

EConvertError::EConvertError(const std::string &text)
    : std::runtime_error("'" + text + "' is not a valid integer value") {}

EIntOverflow::EIntOverflow() : std::runtime_error("Integer overflow") {}

EFOpenError::EFOpenError(const std::string &fileName)
    : std::runtime_error("Cannot open file " + fileName) {}
