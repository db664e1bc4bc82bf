// make_certificate FOLDER: writes the self-signed certificate for localhost the tests and the demo
// service use, as FOLDER/cert.pem and FOLDER/key.pem.
#include <cstdio>
#include <exception>

#include "support/Certificate.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_certificate FOLDER\n");
        return 2;
    }
    try {
        support::makeSelfSignedCertificate(argv[1]);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "make_certificate: %s\n", failure.what());
        return 1;
    }
    return 0;
}
