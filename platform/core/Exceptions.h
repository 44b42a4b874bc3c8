#pragma once
// The exception classes every layer raises. An exception carries the message
// the user is shown; EAbort is the silent abort that cancels an operation
// without a word.

#include <QByteArray>
#include <QString>
#include <exception>

class Exception : public std::exception {
public:
    explicit Exception(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}

    const QString& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

class EAbort : public Exception {
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) {}
};

class EConvertError : public Exception {
public:
    using Exception::Exception;
};

class EInOutError : public Exception {
public:
    explicit EInOutError(QString message, int errorCode = 0) : Exception(std::move(message)), errorCode_(errorCode) {}
    // The system's errno of the failure; 0 when the system told none.
    int ErrorCode() const noexcept { return errorCode_; }

private:
    int errorCode_;
};

class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

// The message of any exception: the system's own, or what it says of itself.
inline QString ExceptionMessage(const std::exception& error) {
    if (const auto* e = dynamic_cast<const Exception*>(&error)) return e->Message();
    return QString::fromUtf8(error.what());
}

// Cancels the running operation silently.
[[noreturn]] inline void Abort() { throw EAbort(); }
