/*
 * Encrypts and decrypts with AES-GCM through OpenSSL, with the tag stored directly after the
 * ciphertext. Both directions share the set-up and the single pass over the data, and differ in
 * the tag: sealing reads it after finishing, opening supplies it before finishing. Wrong argument
 * sizes throw std::invalid_argument, a failed OpenSSL call throws CryptoError, and a tag that does
 * not match throws GcmTagMismatch.
 */
#include "core/crypto/aes_gcm.hpp"

#include <openssl/evp.h>

#include <memory>

#include "core/crypto/cipher_context.hpp"
#include "core/crypto/crypto_error.hpp"

namespace quorv::core::crypto {

namespace {

const unsigned char* bytes_of(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

// The key's length alone selects the AES variant.
const EVP_CIPHER* cipher_for(std::string_view key) {
    switch (key.size()) {
        case 16: return EVP_aes_128_gcm();
        case 24: return EVP_aes_192_gcm();
        case 32: return EVP_aes_256_gcm();
        default: throw std::invalid_argument("an AES key has 16, 24 or 32 bytes");
    }
}

CipherContext start(bool encrypt, std::string_view key, std::string_view iv) {
    if (iv.empty()) throw std::invalid_argument("an AES-GCM IV is not empty");
    CipherContext context(EVP_CIPHER_CTX_new());
    // The order matters: the cipher is chosen first, then the IV length is set, and only then are
    // key and IV loaded, as the IV is read at that length. The -1 keeps the direction set by the
    // first call.
    if (!context || EVP_CipherInit_ex(context.get(), cipher_for(key), nullptr, nullptr, nullptr, encrypt ? 1 : 0) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(iv.size()), nullptr) != 1 ||
        EVP_CipherInit_ex(context.get(), nullptr, nullptr, bytes_of(key), bytes_of(iv), -1) != 1)
        throw CryptoError("AES-GCM set-up failed");
    return context;
}

std::string run(EVP_CIPHER_CTX* context, std::string_view input) {
    std::string output(input.size(), '\0');
    int written = 0;
    if (EVP_CipherUpdate(context, reinterpret_cast<unsigned char*>(output.data()), &written, bytes_of(input),
                         static_cast<int>(input.size())) != 1)
        throw CryptoError("AES-GCM failed");
    output.resize(static_cast<std::size_t>(written));
    return output;
}

}  // namespace

// An IV must not be used twice with the same key, since GCM loses its protection then; the caller
// has to see to that.
std::string aes_gcm_seal(std::string_view key, std::string_view iv, std::string_view plaintext) {
    CipherContext context = start(true, key, iv);
    std::string sealed = run(context.get(), plaintext);
    int final_written = 0;
    unsigned char tag[kGcmTagSize];
    // The tag exists only once the final step is done. GCM has no padding, so that step writes no
    // bytes and needs no output buffer.
    if (EVP_CipherFinal_ex(context.get(), nullptr, &final_written) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kGcmTagSize, tag) != 1)
        throw CryptoError("AES-GCM failed");
    sealed.append(reinterpret_cast<const char*>(tag), kGcmTagSize);
    return sealed;
}

std::string aes_gcm_open(std::string_view key, std::string_view iv, std::string_view sealed) {
    if (sealed.size() < kGcmTagSize) throw std::invalid_argument("AES-GCM data is shorter than its tag");
    CipherContext context = start(false, key, iv);
    const std::string_view ciphertext = sealed.substr(0, sealed.size() - kGcmTagSize);
    // A copy is made because the control call takes a pointer to non-const data.
    std::string tag(sealed.substr(ciphertext.size()));
    std::string plaintext = run(context.get(), ciphertext);
    int final_written = 0;
    if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kGcmTagSize, tag.data()) != 1)
        throw CryptoError("AES-GCM failed");
    // The tag is checked here, after the data has been decrypted, so the plaintext must not leave
    // this function before this call succeeds.
    if (EVP_CipherFinal_ex(context.get(), nullptr, &final_written) != 1) throw GcmTagMismatch();
    return plaintext;
}

}  // namespace quorv::core::crypto
