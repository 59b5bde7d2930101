#pragma once
// A MEL error: the message and where in the source it happened (line and column start at 1;
// 0 means the place is not known, e.g. an error raised by a command handler before the
// interpreter attached the statement's place).
#include <stdexcept>
#include <string>

namespace kx::mel {

class MelError : public std::runtime_error {
public:
    explicit MelError(const std::string& message, int line = 0, int column = 0)
        : std::runtime_error(message), line_(line), column_(column)
    {
    }
    int line() const { return line_; }
    int column() const { return column_; }
    bool hasPlace() const { return line_ > 0; }
    void setPlace(int line, int column)
    {
        line_ = line;
        column_ = column;
    }
    // "line 3, column 7: message" (or just the message when the place is unknown).
    std::string describe() const;

private:
    int line_;
    int column_;
};

} // namespace kx::mel
