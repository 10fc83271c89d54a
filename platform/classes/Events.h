#pragma once
// Comparable delegates: the platform's method pointers (object + method).
//
//   TNotifyEvent OnChange;                          // empty
//   OnChange = MakeEvent(this, &TForm1::Changed);   // bound to a member function
//   if (OnChange) OnChange(this);
//   TNotifyEvent Old = OnChange;                    // save, chain, restore:
//   OnChange = [Old](TObject* Sender) { Old(Sender); ... };
//   OnChange = Old;  // OnChange == MakeEvent(this, &TForm1::Changed) again
//
// Two delegates are equal when both are empty, or both call the same member function on the
// same object, or one is a copy of the other. A delegate made from a lambda equals only its own
// copies. Calling an empty delegate does nothing and returns a value-initialised result.
// TEventBase is the type-erased view that property access and streaming work with.
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "platform/classes/Object.h"

TARNEX_DECLARE_EXCEPTION(EEventTypeError, EInvalidCast)

class TEventBase {
public:
    TEventBase() noexcept = default;

    bool Assigned() const noexcept { return FInvoke != nullptr; }
    explicit operator bool() const noexcept { return Assigned(); }
    // Empties the delegate; its signature stays.
    void Clear() noexcept;

    // The bound object when it is a TObject (nullptr for lambdas and empty delegates).
    TObject* Data() const noexcept { return FData; }
    // Handler signature R(A...); nullptr only for a default-constructed TEventBase.
    const std::type_info* Signature() const noexcept { return FSignature; }
    bool HasSignature(const std::type_info& Type) const noexcept {
        return FSignature != nullptr && *FSignature == Type;
    }
    // Bound to a member function (not a lambda).
    bool IsMethod() const noexcept { return Assigned() && !FFunctor; }
    // Same member function of the same class, whatever object it is bound to.
    bool SameCode(const TEventBase& Other) const noexcept;
    std::size_t CodeHash() const noexcept;

    friend bool operator==(const TEventBase& A, const TEventBase& B) noexcept;

protected:
    using TInvoke = void (*)();
    struct TCode {
        alignas(void*) unsigned char Bytes[2 * sizeof(void*)];
    };

    void* FObject = nullptr;  // the object, as the class that declares the member function
    TObject* FData = nullptr;
    TInvoke FInvoke = nullptr;  // the typed thunk, cast back by TEvent
    TCode FCode{};              // the member function pointer's bytes
    std::shared_ptr<void> FFunctor;
    const std::type_info* FSignature = nullptr;

    friend class TPublishedMethod;
};

template <class Sig>
class TEvent;

template <class R, class... A>
class TEvent<R(A...)> : public TEventBase {
public:
    using Signature = R(A...);

    TEvent() noexcept { FSignature = &typeid(Signature); }
    TEvent(std::nullptr_t) noexcept : TEvent() {}

    template <class F>
    requires(!std::is_base_of_v<TEventBase, std::decay_t<F>> && !std::is_null_pointer_v<std::decay_t<F>> &&
             std::is_invocable_r_v<R, std::decay_t<F>&, A...>) TEvent(F&& Fn)
        : TEvent() {
        using Functor = std::decay_t<F>;
        FFunctor = std::make_shared<Functor>(std::forward<F>(Fn));
        FInvoke = reinterpret_cast<TInvoke>(&CallFunctor<Functor>);
    }

    // Re-types a type-erased delegate; EEventTypeError when its signature is another.
    static TEvent FromBase(const TEventBase& Base) {
        if (!Base.Assigned()) {
            return TEvent();
        }
        if (!Base.HasSignature(typeid(Signature))) {
            RaiseSignatureMismatch();
        }
        TEvent Result;
        static_cast<TEventBase&>(Result) = Base;
        return Result;
    }

    template <class C, class O>
    requires std::is_convertible_v<O*, C*>
    static TEvent Bind(O* Object, R (C::*Method)(A...)) {
        static_assert(sizeof(Method) <= sizeof(TCode), "member function pointer larger than expected");
        TEvent Result;
        C* Target = Object;
        Result.FObject = Target;
        if constexpr (std::is_convertible_v<C*, TObject*>) {
            Result.FData = Target;
        }
        std::memcpy(Result.FCode.Bytes, &Method, sizeof(Method));
        Result.FInvoke = reinterpret_cast<TInvoke>(&CallMethod<C>);
        return Result;
    }

    R operator()(A... Args) const {
        if (FInvoke == nullptr) {
            if constexpr (std::is_void_v<R>) {
                return;
            } else {
                return R();
            }
        }
        return reinterpret_cast<Thunk>(FInvoke)(*this, std::forward<A>(Args)...);
    }

private:
    using Thunk = R (*)(const TEvent&, A...);

    [[noreturn]] static void RaiseSignatureMismatch();

    template <class F>
    static R CallFunctor(const TEvent& Self, A... Args) {
        return (*static_cast<F*>(Self.FFunctor.get()))(std::forward<A>(Args)...);
    }
    template <class C>
    static R CallMethod(const TEvent& Self, A... Args) {
        R (C::*Method)(A...);
        std::memcpy(&Method, Self.FCode.Bytes, sizeof(Method));
        return (static_cast<C*>(Self.FObject)->*Method)(std::forward<A>(Args)...);
    }
};

inline void TEventBase::Clear() noexcept {
    FObject = nullptr;
    FData = nullptr;
    FInvoke = nullptr;
    FCode = TCode{};
    FFunctor.reset();
}

inline bool TEventBase::SameCode(const TEventBase& Other) const noexcept {
    return FInvoke != nullptr && !FFunctor && !Other.FFunctor && FInvoke == Other.FInvoke &&
           std::memcmp(FCode.Bytes, Other.FCode.Bytes, sizeof(FCode.Bytes)) == 0;
}

inline std::size_t TEventBase::CodeHash() const noexcept {
    std::size_t Hash = std::hash<const void*>()(reinterpret_cast<const void*>(FInvoke));
    for (const unsigned char Byte : FCode.Bytes) {
        Hash = Hash * 131 + Byte;
    }
    return Hash;
}

inline bool operator==(const TEventBase& A, const TEventBase& B) noexcept {
    if (!A.Assigned() || !B.Assigned()) {
        return A.Assigned() == B.Assigned();
    }
    if (A.FFunctor || B.FFunctor) {
        return A.FFunctor == B.FFunctor;
    }
    return A.FObject == B.FObject && A.SameCode(B);
}

template <class R, class... A>
void TEvent<R(A...)>::RaiseSignatureMismatch() {
    throw EEventTypeError(QStringLiteral("Tipo de evento incompatível"));
}

// A delegate calling Method on Object (Object may be of a class derived from Method's class).
template <class C, class O, class R, class... A>
requires std::is_convertible_v<O*, C*> TEvent<R(A...)> MakeEvent(O* Object, R (C::*Method)(A...)) {
    return TEvent<R(A...)>::Bind(Object, Method);
}

using TNotifyEvent = TEvent<void(TObject* Sender)>;
