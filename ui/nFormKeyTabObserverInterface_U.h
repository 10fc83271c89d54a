#pragma once
// The key/tab observer pair through which a record form tells its field frames that it handled
// the Tab key as a dialog key, so each frame re-evaluates what depends on it. The record forms
// implement the subject, the field-control frame the observer.
//
//   class TfrmCad : public TnFrm, public InFormKeyTabSubject { ... };   // keeps the list
//   Subject->AdicionarObservador(Frame);    // a frame removes itself before it goes
//
// The subject does not own its observers (the platform's components are not reference counted
// through their interfaces either): an observer leaves the list before it is destroyed.

class InFormKeyTabObserver {
public:
    static constexpr const char* Iid = "{E22482C8-60FA-4708-931E-1D4E141699A0}";
    virtual ~InFormKeyTabObserver() = default;
    // Called by the subject; the observer acts when it holds the screen's focused control.
    virtual void NotificarKeyTab() = 0;
};

class InFormKeyTabSubject {
public:
    static constexpr const char* Iid = "{369071A3-3874-411F-9643-66F5F02C6874}";
    virtual ~InFormKeyTabSubject() = default;
    // Adds Observer at the end of the list.
    virtual void AdicionarObservador(InFormKeyTabObserver* Observer) = 0;
    // Removes Observer when it is in the list.
    virtual void RemoverObservador(InFormKeyTabObserver* Observer) = 0;
    // NotificarKeyTab of every observer, in list order.
    virtual void NotificarObservadores() = 0;
};
