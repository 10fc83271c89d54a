#pragma once
// Data packets of the client dataset: the platform's XML form and a binary form of ours (see
// docs/client-dataset.md). Readers parse a whole packet into a new store, so a packet that fails
// leaves nothing behind; they raise EDatabaseError naming the fault (and the line, for XML).
#include <QByteArray>
#include <memory>

#include "platform/db/ClientStore.h"

namespace cds::packet {

enum class TFormat { Binary, Xml, XmlUtf8 };

// Limits on what a packet may declare.
inline constexpr Integer MaxFields = 4096;
inline constexpr Integer MaxStringWidth = 32767;
inline constexpr Integer MaxDecimals = 38;

QByteArray Write(const TStore& Store, TFormat Format);
// Any form, told by its first bytes: "<" (after a byte order mark or blanks) for XML, our
// signature for binary; the platform's binary packets are refused (SUnsupportedPacket).
std::shared_ptr<TStore> Read(const QByteArray& Packet);
std::shared_ptr<TStore> ReadXml(const QByteArray& Packet);
std::shared_ptr<TStore> ReadBinary(const QByteArray& Packet);

}  // namespace cds::packet
