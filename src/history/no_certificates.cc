// libgit2's start reads and parses every certificate of the system's store
// for HTTPS: in a report of one commit that was a third of the time not
// spent counting. brindle-history never connects anywhere, so these take
// the TLS library's place (the executable's symbols come first) and load
// nothing. The store stays empty, so a connection, were one ever made,
// would trust no one and fail its check: never the reverse.
#include <mbedtls/x509_crt.h>

extern "C" {

int mbedtls_x509_crt_parse_file(mbedtls_x509_crt*, const char*) { return 0; }
int mbedtls_x509_crt_parse_path(mbedtls_x509_crt*, const char*) { return 0; }

}  // extern "C"
