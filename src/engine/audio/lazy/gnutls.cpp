// GnuTLS for FFmpeg's https, opened with the first secure address rather than with every start:
// loading it (and its eight libraries) and its set-up at load time cost more than a millisecond
// per start, for a protocol most sessions never use. The statically linked FFmpeg calls these
// definitions, which forward to the library once it is open. Linked only with that FFmpeg, as an
// object of its own (see CMakeLists.txt), so that FFmpeg's archive always finds them.
#include "engine/audio/internal.h"

#include <dlfcn.h>
#include <gnutls/gnutls.h>
#include <gnutls/x509.h>

namespace audio::detail {
namespace {

// clang-format off
#define TAVIX_TLS_CALLS(X)                                                                                              \
    X(gnutls_bye) X(gnutls_certificate_allocate_credentials) X(gnutls_certificate_free_credentials)                      \
    X(gnutls_certificate_get_peers) X(gnutls_certificate_set_verify_flags) X(gnutls_certificate_set_x509_key_file)       \
    X(gnutls_certificate_set_x509_system_trust) X(gnutls_certificate_set_x509_trust_file) X(gnutls_certificate_type_get) \
    X(gnutls_certificate_verify_peers2) X(gnutls_credentials_set) X(gnutls_deinit) X(gnutls_error_is_fatal)              \
    X(gnutls_global_deinit) X(gnutls_global_init) X(gnutls_handshake) X(gnutls_init) X(gnutls_record_recv)               \
    X(gnutls_record_send) X(gnutls_server_name_set) X(gnutls_set_default_priority) X(gnutls_strerror)                    \
    X(gnutls_transport_set_ptr) X(gnutls_transport_set_pull_function) X(gnutls_transport_set_push_function)              \
    X(gnutls_x509_crt_check_hostname) X(gnutls_x509_crt_deinit) X(gnutls_x509_crt_import) X(gnutls_x509_crt_init)
// clang-format on

TAVIX_LAZY_LIBRARY(Tls, LoadTls, "libgnutls.so.30", TAVIX_TLS_CALLS)

}  // namespace
}  // namespace audio::detail

using audio::detail::LoadTls;

// Without the library every call fails as GnuTLS fails: the https address does not open.
#define TAVIX_TLS(ret, name, params, args, failed)           \
    extern "C" ret name params                              \
    {                                                       \
        const audio::detail::Tls* t = LoadTls();            \
        return t ? t->name args : failed;                   \
    }
// The void counterpart of TAVIX_TLS, needed because a void function has no failure value to return
// in place of the forwarded call. Like every wrapper here, it calls LoadTls on each call and
// forwards only when that returns a table. Without the library the call does nothing.
#define TAVIX_TLS_VOID(name, params, args) \
    extern "C" void name params            \
    {                                      \
        if (const audio::detail::Tls* t = LoadTls()) \
            t->name args;                  \
    }

// Each wrapper's failure value keeps FFmpeg on its error path when the library is missing. Calls
// that return int get GNUTLS_E_INTERNAL_ERROR. gnutls_error_is_fatal answers 1, so every code
// reads as fatal. gnutls_strerror returns a string literal that lives as long as the program.
// get_peers returns nullptr, type_get returns GNUTLS_CRT_UNKNOWN, and check_hostname returns 0,
// which is no match. Each name defined here must also be listed in TAVIX_TLS_CALLS, because the
// wrapper reaches it as t->name. Its signature must match the declaration in the GnuTLS headers
// included above.
TAVIX_TLS(int, gnutls_global_init, (void), (), GNUTLS_E_INTERNAL_ERROR)
TAVIX_TLS_VOID(gnutls_global_deinit, (void), ())
TAVIX_TLS(int, gnutls_init, (gnutls_session_t * session, unsigned int flags), (session, flags), GNUTLS_E_INTERNAL_ERROR)
TAVIX_TLS_VOID(gnutls_deinit, (gnutls_session_t session), (session))
TAVIX_TLS(int, gnutls_bye, (gnutls_session_t session, gnutls_close_request_t how), (session, how), GNUTLS_E_INTERNAL_ERROR)
TAVIX_TLS(int, gnutls_handshake, (gnutls_session_t session), (session), GNUTLS_E_INTERNAL_ERROR)
TAVIX_TLS(ssize_t, gnutls_record_recv, (gnutls_session_t session, void* data, size_t size), (session, data, size),
          GNUTLS_E_INTERNAL_ERROR)
TAVIX_TLS(ssize_t, gnutls_record_send, (gnutls_session_t session, const void* data, size_t size), (session, data, size),
          GNUTLS_E_INTERNAL_ERROR)
TAVIX_TLS(int, gnutls_error_is_fatal, (int error), (error), 1)
TAVIX_TLS(const char*, gnutls_strerror, (int error), (error), "TLS library not available")
TAVIX_TLS(int, gnutls_server_name_set,
          (gnutls_session_t session, gnutls_server_name_type_t type, const void* name, size_t length),
          (session, type, name, length), GNUTLS_E_INTERNAL_ERROR)
TAVIX_TLS(int, gnutls_set_default_priority, (gnutls_session_t session), (session), GNUTLS_E_INTERNAL_ERROR)
TAVIX_TLS(int, gnutls_credentials_set, (gnutls_session_t session, gnutls_credentials_type_t type, void* cred),
          (session, type, cred), GNUTLS_E_INTERNAL_ERROR)
TAVIX_TLS_VOID(gnutls_transport_set_ptr, (gnutls_session_t session, gnutls_transport_ptr_t ptr), (session, ptr))
TAVIX_TLS_VOID(gnutls_transport_set_pull_function, (gnutls_session_t session, gnutls_pull_func f), (session, f))
TAVIX_TLS_VOID(gnutls_transport_set_push_function, (gnutls_session_t session, gnutls_push_func f), (session, f))
TAVIX_TLS(int, gnutls_certificate_allocate_credentials, (gnutls_certificate_credentials_t * res), (res),
          GNUTLS_E_INTERNAL_ERROR)
TAVIX_TLS_VOID(gnutls_certificate_free_credentials, (gnutls_certificate_credentials_t sc), (sc))
TAVIX_TLS(const gnutls_datum_t*, gnutls_certificate_get_peers, (gnutls_session_t session, unsigned int* size),
          (session, size), nullptr)
TAVIX_TLS_VOID(gnutls_certificate_set_verify_flags, (gnutls_certificate_credentials_t res, unsigned int flags),
               (res, flags))
TAVIX_TLS(int, gnutls_certificate_set_x509_key_file,
          (gnutls_certificate_credentials_t res, const char* cert, const char* key, gnutls_x509_crt_fmt_t type),
          (res, cert, key, type), GNUTLS_E_INTERNAL_ERROR)
TAVIX_TLS(int, gnutls_certificate_set_x509_system_trust, (gnutls_certificate_credentials_t cred), (cred),
          GNUTLS_E_INTERNAL_ERROR)
TAVIX_TLS(int, gnutls_certificate_set_x509_trust_file,
          (gnutls_certificate_credentials_t cred, const char* file, gnutls_x509_crt_fmt_t type), (cred, file, type),
          GNUTLS_E_INTERNAL_ERROR)
TAVIX_TLS(gnutls_certificate_type_t, gnutls_certificate_type_get, (gnutls_session_t session), (session), GNUTLS_CRT_UNKNOWN)
TAVIX_TLS(int, gnutls_certificate_verify_peers2, (gnutls_session_t session, unsigned int* status), (session, status),
          GNUTLS_E_INTERNAL_ERROR)
TAVIX_TLS(unsigned, gnutls_x509_crt_check_hostname, (gnutls_x509_crt_t cert, const char* host), (cert, host), 0)
TAVIX_TLS_VOID(gnutls_x509_crt_deinit, (gnutls_x509_crt_t cert), (cert))
TAVIX_TLS(int, gnutls_x509_crt_import, (gnutls_x509_crt_t cert, const gnutls_datum_t* data, gnutls_x509_crt_fmt_t format),
          (cert, data, format), GNUTLS_E_INTERNAL_ERROR)
TAVIX_TLS(int, gnutls_x509_crt_init, (gnutls_x509_crt_t * cert), (cert), GNUTLS_E_INTERNAL_ERROR)
