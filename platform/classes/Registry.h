#pragma once
// The platform's registry over ini-format files, one file per root key:
//   $TARNEX_REGISTRY_DIR/<ROOT>.ini when that variable is set (tests use it);
//   HKEY_CURRENT_USER and HKEY_USERS in $XDG_CONFIG_HOME/tarnex/registry (~/.config/...);
//   HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT in /var/lib/tarnex/registry when that folder
//   exists and is writable, otherwise in the per-user folder above.
// <ROOT> is the root's name, e.g. HKEY_CURRENT_USER.ini.
//
// A key is a section named by its path from the root ("[Software\Tarnex]"; the root's own
// values are in "[]"), a value is a line of it. The default value is named "@". Characters
// that would not survive as a name ('%', '=', controls, blanks at the ends, ';' or '[' or
// '@' leading a value name) are written as %XX. Values carry their type like .reg files:
//   Nome="texto"               string; \\ \" \r \n \0 escaped
//   Caminho=expand:"%HOME%\x"  string with environment references
//   Versao=dword:0000002a      integer
//   Dados=hex:01,ff,20         binary
// A value written by hand without quotes or type reads as a string. Files are saved as UTF-8
// with a byte order mark; one without the mark is read as Windows-1252, like any ini file.
//
// Names compare ignoring ASCII case and keep the case they were created with; subkeys are
// listed in alphabetical order, values in the order they were written. Each change takes an
// advisory lock (flock on <ROOT>.lock beside the file), reads the file afresh, applies the
// change and renames a new file over it, so writers in several processes lose nothing.
// Reads read the file each time.
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

class TStrings;

using HKEY = std::uintptr_t;
inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
inline constexpr HKEY HKEY_USERS = 0x80000003u;

// Access rights. Only KEY_SET_VALUE is enforced: values of a key opened without it (as by
// OpenKeyReadOnly) cannot be written or deleted.
inline constexpr LongWord KEY_QUERY_VALUE = 0x0001;
inline constexpr LongWord KEY_SET_VALUE = 0x0002;
inline constexpr LongWord KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr LongWord KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr LongWord KEY_NOTIFY = 0x0010;
inline constexpr LongWord KEY_CREATE_LINK = 0x0020;
inline constexpr LongWord KEY_WOW64_64KEY = 0x0100;
inline constexpr LongWord KEY_WOW64_32KEY = 0x0200;
inline constexpr LongWord KEY_READ = 0x20019;
inline constexpr LongWord KEY_WRITE = 0x20006;
inline constexpr LongWord KEY_EXECUTE = KEY_READ;
inline constexpr LongWord KEY_ALL_ACCESS = 0xF003F;

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

class TRegistry {
public:
    explicit TRegistry(LongWord AAccess = KEY_ALL_ACCESS);
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    HKEY RootKey() const noexcept { return FRootKey; }
    // Closes the current key.
    void SetRootKey(HKEY Value);
    LongWord Access() const noexcept { return FAccess; }
    void SetAccess(LongWord Value) noexcept { FAccess = Value; }
    // Non-zero while a key is open.
    HKEY CurrentKey() const noexcept { return FOpen ? FRootKey : 0; }
    // Path of the open key from the root, without a leading backslash, as it was asked for.
    const QString& CurrentPath() const noexcept { return FCurrentPath; }

    // Key paths are relative to the open key (or the root when none is), or to the root when
    // they start with "\".
    bool OpenKey(const QString& Key, bool CanCreate);
    bool OpenKeyReadOnly(const QString& Key);
    void CloseKey();
    // Creates the key and the keys above it; the open key stays. ERegistryException when the
    // key cannot be created.
    bool CreateKey(const QString& Key);
    // Removes the key with everything below it; false when it does not exist.
    bool DeleteKey(const QString& Key);
    bool KeyExists(const QString& Key) const;
    bool HasSubKeys() const;
    // The lists are cleared first.
    void GetKeyNames(TStrings& Strings) const;
    void GetValueNames(TStrings& Strings) const;

    // Values of the open key; "" is the default value.
    bool ValueExists(const QString& Name) const;
    // rdUnknown for a missing value.
    TRegDataType GetDataType(const QString& Name) const;
    // Bytes the value takes (strings as UTF-16 with a terminator); -1 for a missing value.
    Integer GetDataSize(const QString& Name) const;
    bool DeleteValue(const QString& Name);

    // "" for a missing value; ERegistryException for a value of another type.
    QString ReadString(const QString& Name) const;
    void WriteString(const QString& Name, const QString& Value);
    // Like ReadString, with %NAME% references replaced from the environment (unknown names stay).
    QString ReadExpandString(const QString& Name) const;
    void WriteExpandString(const QString& Name, const QString& Value);
    // ERegistryException for a missing value or one of another type.
    Integer ReadInteger(const QString& Name) const;
    void WriteInteger(const QString& Name, Integer Value);
    // Stored as an integer: 0 is false.
    bool ReadBool(const QString& Name) const;
    void WriteBool(const QString& Name, bool Value);
    // Copies the value into Buffer and gives its size; 0 for a missing value; ERegistryException
    // for another type or a value larger than BufSize.
    Integer ReadBinaryData(const QString& Name, void* Buffer, Integer BufSize) const;
    // Empty for a missing value.
    QByteArray ReadBinaryData(const QString& Name) const;
    void WriteBinaryData(const QString& Name, const void* Buffer, Integer BufSize);
    void WriteBinaryData(const QString& Name, const QByteArray& Data);

    // The file that holds a root key ("" for an unknown root).
    static QString StorageFileName(HKEY Root);

private:
    QString Resolve(const QString& Key) const;
    QString ReadRaw(const QString& Name) const;
    void WriteRaw(const QString& Name, const QString& Encoded);

    HKEY FRootKey = HKEY_CURRENT_USER;
    LongWord FAccess;
    LongWord FCurrentAccess = 0;
    bool FOpen = false;
    QString FCurrentPath;
};
