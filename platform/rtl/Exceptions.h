#pragma once
// The platform's exception hierarchy. Messages are QString (Portuguese user texts); what()
// gives them in UTF-8. Re-throwing with `throw;` after SetMessage keeps the class.
#include <QByteArray>
#include <QString>
#include <QVariantList>
#include <exception>
#include <memory>

namespace rtl {
QString Format(const QString& Fmt, const QVariantList& Args);
}

class Exception : public std::exception {
public:
    explicit Exception(const QString& Msg = QString(), int HelpContext = 0);
    static Exception CreateFmt(const QString& Fmt, const QVariantList& Args) {
        return Exception(rtl::Format(Fmt, Args));
    }

    const QString& Message() const noexcept { return FMessage; }
    void SetMessage(const QString& Msg);
    int HelpContext() const noexcept { return FHelpContext; }
    void SetHelpContext(int Value) noexcept { FHelpContext = Value; }

    virtual const char* ClassName() const noexcept { return "Exception"; }
    const char* what() const noexcept override { return FUtf8.constData(); }

    // What the capture hook returned when this exception was created (copies share it), such as
    // the call stack of its creation; empty when no hook was installed.
    const std::shared_ptr<const void>& CaptureData() const noexcept { return FCapture; }
    // The process-wide hook called by every constructor while installed (nullptr removes it);
    // returns the previous one. It must not raise.
    using TCaptureHook = std::shared_ptr<const void> (*)() noexcept;
    static TCaptureHook SetCaptureHook(TCaptureHook Hook) noexcept;

private:
    QString FMessage;
    QByteArray FUtf8;
    int FHelpContext = 0;
    std::shared_ptr<const void> FCapture;
};

// Declares an exception class deriving from Base with the constructors of Exception,
// its own ClassName and CreateFmt.
#define TARNEX_DECLARE_EXCEPTION(Name, Base)                                  \
    class Name : public Base {                                                \
    public:                                                                   \
        using Base::Base;                                                     \
        static Name CreateFmt(const QString& Fmt, const QVariantList& Args) { \
            return Name(rtl::Format(Fmt, Args));                              \
        }                                                                     \
        const char* ClassName() const noexcept override { return #Name; }     \
    };

// Silent exception: the application handler shows nothing for it.
TARNEX_DECLARE_EXCEPTION(EAbort, Exception)
TARNEX_DECLARE_EXCEPTION(EConvertError, Exception)
TARNEX_DECLARE_EXCEPTION(EMathError, Exception)
TARNEX_DECLARE_EXCEPTION(EZeroDivide, EMathError)
TARNEX_DECLARE_EXCEPTION(EOverflow, EMathError)
TARNEX_DECLARE_EXCEPTION(EInvalidOp, EMathError)
TARNEX_DECLARE_EXCEPTION(EIntError, Exception)
TARNEX_DECLARE_EXCEPTION(EDivByZero, EIntError)
TARNEX_DECLARE_EXCEPTION(EIntOverflow, EIntError)
TARNEX_DECLARE_EXCEPTION(ERangeError, EIntError)
TARNEX_DECLARE_EXCEPTION(EInvalidArgument, Exception)
TARNEX_DECLARE_EXCEPTION(EInvalidOperation, Exception)
TARNEX_DECLARE_EXCEPTION(EInvalidPointer, Exception)
TARNEX_DECLARE_EXCEPTION(EInvalidCast, Exception)
TARNEX_DECLARE_EXCEPTION(EVariantError, Exception)
TARNEX_DECLARE_EXCEPTION(EListError, Exception)
TARNEX_DECLARE_EXCEPTION(EStringListError, EListError)
TARNEX_DECLARE_EXCEPTION(EStreamError, Exception)
TARNEX_DECLARE_EXCEPTION(EReadError, EStreamError)
TARNEX_DECLARE_EXCEPTION(EWriteError, EStreamError)
TARNEX_DECLARE_EXCEPTION(EFileStreamError, EStreamError)
TARNEX_DECLARE_EXCEPTION(EFOpenError, EFileStreamError)
TARNEX_DECLARE_EXCEPTION(EFCreateError, EFileStreamError)
TARNEX_DECLARE_EXCEPTION(EInOutError, Exception)
TARNEX_DECLARE_EXCEPTION(EIniFileException, Exception)
TARNEX_DECLARE_EXCEPTION(ERegistryException, Exception)
TARNEX_DECLARE_EXCEPTION(EOSError, Exception)
TARNEX_DECLARE_EXCEPTION(EDatabaseError, Exception)
// A virtual operation its class leaves to descendants was called ("Abstract Error").
TARNEX_DECLARE_EXCEPTION(EAbstractError, Exception)

namespace rtl {
// Raises the silent EAbort.
[[noreturn]] void Abort();
// The message of any exception: the platform's Message, else what() in the local 8-bit encoding.
QString ExceptionMessage(const std::exception& E);
}  // namespace rtl
