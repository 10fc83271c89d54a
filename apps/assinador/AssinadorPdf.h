#pragma once
// The signer program's work: the user's key store (PKCS#12 files) and the signing of PDF files
// by an incremental update holding a detached CMS signature.
