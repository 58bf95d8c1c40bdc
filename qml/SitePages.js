.pragma library

// The site's own pages (help, policies) are paths on its web server: each
// page puts them after the address start-up gives the main window, which may
// or may not end in a slash.
function address(base, path) {
    var site = String(base ? base : "")
    while (site.length > 0 && site.charAt(site.length - 1) === "/")
        site = site.substring(0, site.length - 1)
    return site + path
}
