#pragma once

/* The C interface between koltserver and a service library. Nothing of C++ crosses it: the
   library catches every exception inside these functions. All texts are UTF-8 / bytes with
   explicit lengths where they may hold NUL. */

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KOLT_EXTENSION_ABI_VERSION 1

typedef struct KoltHost {
    void* context;
    /* The library asks the host to stop (its web module could not be created). */
    void (*request_terminate)(void* context, const char* message);
} KoltHost;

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
} KoltRequest;

typedef struct KoltResponse {
    int status;               /* HTTP status */
    const char* content_type; /* owned by the library, valid until kolt_free_response */
    const char* body;         /* owned by the library, valid until kolt_free_response */
    size_t body_length;
    void* internal; /* library's bookkeeping */
} KoltResponse;

/* Returns KOLT_EXTENSION_ABI_VERSION; called first. */
int kolt_extension_version(void);
/* Called once after loading; home is the host program's folder. 0 on success. */
int kolt_extension_init(const char* home, const KoltHost* host);
/* Handles one request; always fills response (500 on an internal failure). Thread-safe. */
void kolt_handle_request(const KoltRequest* request, KoltResponse* response);
void kolt_free_response(KoltResponse* response);
/* Called once before unloading, after the last request finished. */
void kolt_extension_terminate(void);
/* The library's own version ("3.1.2.1"), a static text. Optional: a library without it is
   reported as having no version. */
const char* kolt_library_version(void);
/* Enciphers a credential for KOLT.INI: writes upper-case hex into out; returns its length, or
   -1 when out is too small. */
int kolt_encrypt(const char* plain, char* out, size_t out_size);

#ifdef __cplusplus
}
#endif
