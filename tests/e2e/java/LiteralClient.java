import java.io.IOException;
import java.net.URL;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;

import zaro.IPublicatieZaroServiceLiteral;
import zaro.IPublicatieZaroServiceLiteralservice;

/**
 * Calls both operations through the port that wsimport generated from the served WSDL (package
 * "zaro") and writes each result document, as the client received it, to a file in UTF-8.
 *
 * Usage: LiteralClient WSDL-URL OUT-DIR VANAF TOTMET SLEUTEL MODULE
 */
public final class LiteralClient {
    public static void main(String[] args) throws IOException {
        IPublicatieZaroServiceLiteral port =
                new IPublicatieZaroServiceLiteralservice(new URL(args[0]))
                        .getIPublicatieZaroServiceLiteralPort();
        Path out = Path.of(args[1]);
        Files.writeString(out.resolve("lijst.xml"), port.zrGetpublicatieLijst(args[2], args[3]),
                StandardCharsets.UTF_8);
        Files.writeString(out.resolve("detail.xml"), port.zrGetpublicatieDetail(args[4], args[5]),
                StandardCharsets.UTF_8);
    }
}
