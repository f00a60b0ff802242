/*
 * Builds a throwaway certificate chain by running openssl three times: a self-signed authority, a
 * server key with its signing request, and the certificate signed from both. Each step reads files
 * the previous ones wrote, so the order is fixed.
 */
#include "support/TestCertificates.h"

#include "support/Command.h"

#include <stdexcept>
#include <string>

namespace Testing {

namespace {

void Run(const std::string& command) {
    // Folds stderr into the captured output, so the exception carries openssl's own message.
    const auto result = Framework::Testing::RunCommand(command + " 2>&1");
    if (result.status != 0) throw std::runtime_error("openssl failed: " + result.output);
}

// Keeps a path with spaces as one shell argument.
std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

}  // namespace

TestCertificates TestCertificates::Make(const std::filesystem::path& folder) {
    TestCertificates made{folder / "ca.pem", folder / "server.pem", folder / "server.key"};
    const auto caKey = folder / "ca.key";
    const auto request = folder / "server.csr";
    // Without -nodes openssl would ask for a passphrase and the run would not be unattended.
    const std::string curve = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    Run("openssl req -x509" + curve + " -keyout " + Quoted(caKey) + " -out " + Quoted(made.caFile) +
        " -days 2 -subj '/CN=Corvel Test Authority'"
        " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign");
    Run("openssl req -new" + curve + " -keyout " + Quoted(made.keyFile) + " -out " + Quoted(request) +
        " -subj '/CN=127.0.0.1' -addext subjectAltName=IP:127.0.0.1");
    // Signing does not carry over the request's extensions by default; -copy_extensions keeps the
    // subjectAltName that clients match the IP address against.
    Run("openssl x509 -req -in " + Quoted(request) + " -CA " + Quoted(made.caFile) + " -CAkey " + Quoted(caKey) +
        " -CAcreateserial -days 2 -copy_extensions copy -out " + Quoted(made.certificateFile));
    return made;
}

}  // namespace Testing
