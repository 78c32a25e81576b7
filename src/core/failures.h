#pragma once
// The editor's failures. Every failure is an exception whose what() is the
// exact text the user sees in the error box (before the full-stop rule).

#include <stdexcept>
#include <string>

// "Range check error": an index or value outside what its field may hold.
class ERangeError : public std::runtime_error {
public:
    ERangeError();
};

// "'%s' is not a valid integer value": a number box whose text is no integer.
class EConvertError : public std::runtime_error {
public:
    explicit EConvertError(const std::string &text);
};

// "Integer overflow": a layout count whose byte length leaves 32 bits.
class EIntOverflow : public std::runtime_error {
public:
    EIntOverflow();
};

// "Cannot open file %s": the savegame could not be opened, or could not be
// had to ourselves.
class EFOpenError : public std::runtime_error {
public:
    explicit EFOpenError(const std::string &fileName);
};

// A savegame that ends before the character data does, or a file of
// another kind.
class ESaveGameError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A write, flush or read-back that did not do what was asked. The message
// names the file and the system's error text.
class EWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
