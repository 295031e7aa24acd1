#pragma once

/* The C interface between koltserver and a service library. Nothing of C++ crosses it: the
   library catches every exception inside these functions. Texts are NUL-terminated UTF-8 unless
   a length is given; bodies are bytes with explicit lengths.

   Versions. kolt_extension_version answers the version the library was built against; the host
   refuses a library of another version with a message naming both. Version 2 hands the answer
   over through a writer the host passes (so that a long answer streams to the socket instead of
   being held whole), gives the library the peer address and every request header, lets it
   report what the call was for the access log and the metrics, and lets it say which requests
   are heavy. Entry points added later within a version are optional: the host looks them up and
   does without when a library lacks them, so that only a changed meaning needs a new version. */

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KOLT_EXTENSION_ABI_VERSION 2

typedef struct KoltHost {
    void* context;
    /* The library asks the host to stop (its web module could not be created). */
    void (*request_terminate)(void* context, const char* message);
} KoltHost;

/* One header field; names as the client sent them (compare without regard to case). */
typedef struct KoltHeader {
    const char* name;
    const char* value;
} KoltHeader;

typedef struct KoltRequest {
    const char* method;       /* "GET", "POST", ... */
    const char* script_name;  /* the prefix that selected the library: "" or "/Zr_Publicatie.dll" */
    const char* path_info;    /* the rest of the path, starting with "/" (or empty) */
    const char* query;        /* text after "?", without it; "" when none */
    const char* host;         /* the Host header; "" when none */
    const char* content_type; /* "" when none */
    const char* soap_action; /* the SOAPAction header as sent (quotes included); NULL when absent */
    const char* body;
    size_t body_length;
    /* The connection's other end: its address as text ("127.0.0.1", "::1") and port. This is
       the proxy when one stands in front; its X-Forwarded-* headers are among the headers. */
    const char* peer_address;
    unsigned peer_port;
    /* Every header field as received: repeated names included, each in its order, next to the
       first of its name. */
    const KoltHeader* headers;
    size_t header_count;
    int http_version; /* 10 for HTTP/1.0, 11 for HTTP/1.1 */
} KoltRequest;

/* The body's length is not known in advance: the host sends it chunked to an HTTP/1.1 client and
   ends it by closing the connection for an HTTP/1.0 one. */
#define KOLT_LENGTH_UNKNOWN (-1)

/* Keys of KoltResponseWriter.report. */
#define KOLT_REPORT_OPERATION "operation"             /* the SOAP operation called */
#define KOLT_REPORT_PROCESSING_CODE "processing_code" /* the answer's Verwerkingscode */
#define KOLT_REPORT_DATABASE_ERROR "database_error"   /* "1": a database error ended the call */
/* The client's address as a proxy the library trusts forwarded it ("192.0.2.7"); for the
   access log, beside the connection's own peer. */
#define KOLT_REPORT_CLIENT_ADDRESS "client_address"
/* Which interface took the call: "soap" (with an operation) or "open" (the open-data view). */
#define KOLT_REPORT_INTERFACE "interface"
/* Decimal counts of this call: logons that got no connection, statements the database failed
   (swallowed ones included). */
#define KOLT_REPORT_DATABASE_LOGON_ERRORS "database_logon_errors"
#define KOLT_REPORT_DATABASE_STATEMENT_ERRORS "database_statement_errors"
/* "1" or "0": whether the call's last logon or health query reached the database; not
   reported by a call that tried none. */
#define KOLT_REPORT_DATABASE_UP "database_up"

/* What the library writes its answer through; valid during kolt_handle_request only, and used by
   the thread that called it. */
typedef struct KoltResponseWriter {
    void* context;
    /* Starts the answer; called once, before any write. headers: extra header fields (may be
       NULL when header_count is 0); fields with CR, LF or NUL in them are dropped. length: the
       body's exact length, or KOLT_LENGTH_UNKNOWN. Answers 0, or -1 when the client is gone.
       A status outside 200..599 is sent as 500. */
    int (*start)(void* context, int status, const char* content_type, const KoltHeader* headers,
                 size_t header_count, long long length);
    /* Appends body bytes. May wait while the client reads slowly (at most the host's write
       timeout). Answers 0, or -1 when the connection is lost: the library should stop then,
       later writes are dropped. */
    int (*write)(void* context, const char* data, size_t length);
    /* Tells the host a fact of this call (see the KOLT_REPORT_ keys); any time during the call,
       a later value replaces an earlier one. Unknown keys are ignored. */
    void (*report)(void* context, const char* key, const char* value);
} KoltResponseWriter;

/* Returns KOLT_EXTENSION_ABI_VERSION; called first. */
int kolt_extension_version(void);
/* Called once after loading; home is the host program's folder. 0 on success. */
int kolt_extension_init(const char* home, const KoltHost* host);

/* Classes of request for the host's scheduling. */
#define KOLT_REQUEST_LIGHT 0
#define KOLT_REQUEST_HEAVY 1 /* may take long and write much; the host runs fewer at once */
/* Answered at once with a small answer, waiting on nothing (no database): the host may run it on
   the I/O thread that read it, sparing the hand-over to a request thread. */
#define KOLT_REQUEST_INLINE 2
/* Which class a request belongs to, judged quickly from its headers and body (the host calls it
   before queueing, on its I/O threads); never fails. Thread-safe. */
int kolt_request_class(const KoltRequest* request);

/* Handles one request and writes its answer through writer. Answers 0 when the answer is
   complete, -1 when it broke off after start: the host then closes the connection without
   ending the body, so that no client takes half an answer for a whole one. When it returns
   without having called start, the host answers 500. Thread-safe. */
int kolt_handle_request(const KoltRequest* request, const KoltResponseWriter* writer);
/* Called once before unloading, after the last request finished. */
void kolt_extension_terminate(void);
/* The library's own version ("3.1.2.1"), a static text. Optional: a library without it is
   reported as having no version. */
const char* kolt_library_version(void);
/* Runs the checks of koltserver --check for the service of home's KOLT.INI that this library
   serves, without serving: one call of line per check (ok 1 or 0, the text). Answers 0 when
   every check passed. Optional; called without kolt_extension_init. */
int kolt_check(const char* home, void (*line)(void* context, int ok, const char* text),
               void* context);
/* Lines in the Prometheus text format (HELP, TYPE, samples) that the library adds to the host's
   GET /metrics, written into out with a terminating NUL as far as it fits; answers the length of
   the whole text, so that a caller whose out was too small can ask again. Optional;
   thread-safe. */
size_t kolt_metrics(char* out, size_t out_size);
/* Reads KOLT.INI anew for what the library can change while it serves (its log, its service
   section, its database entry): requests that start afterwards take the new configuration,
   running ones finish on theirs. refusal NULL asks for the reload; otherwise it is the host's
   reason for not taking the file, and the library keeps its configuration and only logs the
   reason. Each message for the operator goes to line (may be NULL). Answers 0 when the new
   configuration is in place, 1 when the library keeps the running one, -1 when it failed
   otherwise. Optional: a library without it keeps its configuration until a restart. Called
   between kolt_extension_init and kolt_extension_terminate while requests run, one at a time. */
int kolt_reload(const char* refusal, void (*line)(void* context, const char* text), void* context);
/* Enciphers a credential for KOLT.INI: writes upper-case hex into out; returns its length, or
   -1 when out is too small. */
int kolt_encrypt(const char* plain, char* out, size_t out_size);

#ifdef __cplusplus
}
#endif
