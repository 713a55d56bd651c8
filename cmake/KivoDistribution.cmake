# What a distributor changes for their own build, all in one place (cmake -DNAME=VALUE):
#   KIVO_PACKAGE_MAINTAINER  the Maintainer of the Debian packages and the contact in their
#                            copyright file
#   KIVO_HOMEPAGE_URL        the project's page: the packages' and the metainfo's homepage, and
#                            the maker's page that the window's help page links to
#   KIVO_PROPOSAL_PAGE_URL   the page that takes proposed translations (the help page's button)
#   KIVO_SCREENSHOT_URL      where the metainfo's screenshot is published (docs/screenshot.png)

set(KIVO_PACKAGE_MAINTAINER "Kivo maintainers <kivo-maintainers@users.noreply.github.com>"
    CACHE STRING "Maintainer of the Debian packages: Name <address>")
set(KIVO_HOMEPAGE_URL "https://kivo.github.io/"
    CACHE STRING "The project's page: homepage of the packages and the metainfo, the window's maker page")
set(KIVO_PROPOSAL_PAGE_URL "https://kivo.github.io/proposal/"
    CACHE STRING "The page that takes proposed translations, opened by the window's help page")
set(KIVO_SCREENSHOT_URL "https://kivo.github.io/screenshot.png"
    CACHE STRING "Where the metainfo's screenshot (docs/screenshot.png) is published")

# The values go into C++ string literals, XML and the package's control file unescaped.
foreach(address KIVO_HOMEPAGE_URL KIVO_PROPOSAL_PAGE_URL KIVO_SCREENSHOT_URL)
    if(NOT "${${address}}" MATCHES "^https?://." OR "${${address}}" MATCHES "[\t \"\\\\<>&]")
        message(FATAL_ERROR "${address} must be an http or https address without blanks, quotes, "
                            "backslashes, < > or &: '${${address}}'")
    endif()
endforeach()
if(NOT KIVO_PACKAGE_MAINTAINER MATCHES "^[^\"\\\\<>@,]+ <[^\t \"\\\\<>@]+@[^\t \"\\\\<>@]+>$")
    message(FATAL_ERROR "KIVO_PACKAGE_MAINTAINER must read 'Name <address>': "
                        "'${KIVO_PACKAGE_MAINTAINER}'")
endif()
