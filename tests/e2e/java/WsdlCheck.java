import java.util.Map;

import javax.wsdl.Binding;
import javax.wsdl.Definition;
import javax.wsdl.factory.WSDLFactory;
import javax.wsdl.xml.WSDLReader;

/**
 * Reads each WSDL with WSDL4J, a strict WSDL 1.1 reader, and prints one line per binding: its
 * name and the number of its operations. Any error ends the program with a stack trace.
 */
public final class WsdlCheck {
    public static void main(String[] args) throws Exception {
        WSDLReader reader = WSDLFactory.newInstance().newWSDLReader();
        reader.setFeature("javax.wsdl.verbose", false);
        for (String url : args) {
            Definition definition = reader.readWSDL(url);
            for (Object binding : definition.getAllBindings().values()) {
                Binding b = (Binding) binding;
                System.out.println(b.getQName().getLocalPart() + " "
                        + b.getBindingOperations().size());
            }
        }
    }
}
