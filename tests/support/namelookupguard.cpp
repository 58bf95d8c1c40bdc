// Linked into every test program: a test reaches its servers by number
// (127.0.0.1) and looks up no name, forward or reverse. A machine that runs
// the tests may have no hosts file and a name server that answers slowly or
// not at all, and the resolver keeps buffers past the end of the run that
// the leak checker reports. A lookup stops the test here, naming what was
// looked up and from where, instead of depending on the machine.
//
// These definitions take the place of the C library's for the program and
// the libraries it loads (Qt's network layer among them); a numeric
// address, which needs no lookup, goes on to the C library.

#include <arpa/inet.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool isNumeric(const char* host)
{
    if (!host)
        return true;
    unsigned char address[sizeof(in6_addr)];
    return inet_pton(AF_INET, host, address) == 1 || inet_pton(AF_INET6, host, address) == 1;
}

[[noreturn]] void refuse(const char* call, const char* what)
{
    std::fprintf(stderr, "A test looked up a name: %s(%s). Tests reach 127.0.0.1 by number.\n", call, what);
    void* frames[64];
    backtrace_symbols_fd(frames, backtrace(frames, 64), 2);
    std::abort();
}

template<typename F>
F next(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

int getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** result)
{
    if (!isNumeric(node))
        refuse("getaddrinfo", node);
    static const auto call = next<int (*)(const char*, const char*, const addrinfo*, addrinfo**)>("getaddrinfo");
    return call(node, service, hints, result);
}

int getnameinfo(const sockaddr* address, socklen_t length, char* host, socklen_t hostLength, char* service,
                socklen_t serviceLength, int flags)
{
    if (host && hostLength > 0 && !(flags & NI_NUMERICHOST))
        refuse("getnameinfo", "an address");
    static const auto call =
        next<int (*)(const sockaddr*, socklen_t, char*, socklen_t, char*, socklen_t, int)>("getnameinfo");
    return call(address, length, host, hostLength, service, serviceLength, flags);
}

hostent* gethostbyname(const char* name)
{
    refuse("gethostbyname", name ? name : "");
}

hostent* gethostbyname2(const char* name, int)
{
    refuse("gethostbyname2", name ? name : "");
}

int gethostbyname_r(const char* name, hostent*, char*, size_t, hostent**, int*)
{
    refuse("gethostbyname_r", name ? name : "");
}

int gethostbyname2_r(const char* name, int, hostent*, char*, size_t, hostent**, int*)
{
    refuse("gethostbyname2_r", name ? name : "");
}

hostent* gethostbyaddr(const void*, socklen_t, int)
{
    refuse("gethostbyaddr", "an address");
}

int gethostbyaddr_r(const void*, socklen_t, int, hostent*, char*, size_t, hostent**, int*)
{
    refuse("gethostbyaddr_r", "an address");
}

} // extern "C"
